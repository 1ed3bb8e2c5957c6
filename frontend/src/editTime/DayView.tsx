import { useLayoutEffect, useRef } from "react";
import { formatClockText, formatHour, formatIsoTime } from "../format/dates";
import type { Segment } from "./timeline";
import { typeClass, typeStyle } from "./timeTypes";

const HOUR_LABELS = Array.from({ length: 12 }, (_, i) => formatHour(i * 2));
const clockText = (hhmm: string) => formatClockText(hhmm) ?? hhmm;

function times(segment: Segment, zone: string): [string, string] {
  const from = formatIsoTime(segment.block.timeFromISO, zone);
  const to = formatIsoTime(segment.block.timeToISO, zone);
  return from && to ? [from, to] : [clockText(segment.start), clockText(segment.end)];
}

/**
 * The day's 24-hour strip of segments; a click on one selects it. The strip
 * is wider than narrow windows: it scrolls to the day's first block whenever
 * that block moves (another day or zone) or the strip first has to scroll,
 * not on every refresh.
 */
export function DayView({
  segments,
  zone,
  selected,
  onSelect,
}: {
  segments: Segment[];
  zone: string;
  selected: Segment | null;
  onSelect: (segment: Segment | null) => void;
}) {
  const strip = useRef<HTMLDivElement>(null);
  const firstMinute = segments[0]?.startMinute;
  useLayoutEffect(() => {
    const area = strip.current;
    if (!area || firstMinute === undefined) return;
    // An hour's room before the block, so it does not sit against the edge.
    const place = () => {
      area.scrollLeft = Math.max(0, ((firstMinute - 60) / 1440) * area.scrollWidth);
    };
    place();
    if (area.scrollWidth > area.clientWidth || typeof ResizeObserver === "undefined") return;
    // Laid out with room for the whole day (a wide window, a layout not settled
    // yet): placed once the strip has become narrow enough to scroll.
    const sizes = new ResizeObserver(() => {
      if (area.scrollWidth <= area.clientWidth) return;
      place();
      sizes.disconnect();
    });
    sizes.observe(area);
    return () => sizes.disconnect();
  }, [firstMinute]);
  if (segments.length === 0) return <p className="text-sm text-gray-500">No data found</p>;
  const touched = (column: number) => segments.some((s) => s.startMinute < (column + 1) * 120 && s.endMinute > column * 120);
  return (
    <div ref={strip} className="overflow-x-auto">
      <div className="relative min-w-[1024px]">
        <div className="grid grid-cols-12 border-b text-[11px] text-gray-500">
          {HOUR_LABELS.map((label) => (
            <span key={label} className="border-l px-1">
              {label}
            </span>
          ))}
        </div>
        <div className="relative h-16 rounded-md bg-gray-50">
          <div className="absolute inset-0 grid grid-cols-12">
            {HOUR_LABELS.map((label, column) => (
              <div key={label} className="flex items-center justify-center border-l text-[10px] text-gray-500" title={touched(column) ? undefined : "No data for this hour"}>
                {touched(column) ? "" : "No data"}
              </div>
            ))}
          </div>
          {segments.map((segment, i) => {
            const [from, to] = times(segment, zone);
            const isSelected = selected === segment;
            const left = (segment.startMinute / 1440) * 100 + 0.08;
            const width = ((segment.endMinute - segment.startMinute) / 1440) * 100 - 0.16;
            const corners = `${i === 0 ? "rounded-l-md" : ""} ${i === segments.length - 1 ? "rounded-r-md" : ""}`;
            return (
              <button
                key={`${segment.start}-${segment.type}`}
                type="button"
                aria-label={`Block from ${from} to ${to} (${segment.type})`}
                aria-pressed={isSelected}
                title={`From: ${from}\nTo: ${to}\nType: ${segment.type}`}
                onClick={() => onSelect(isSelected ? null : segment)}
                className={`absolute top-1/2 h-8 -translate-y-1/2 ${typeClass(segment.type)} ${corners} ${isSelected ? "z-10 scale-110 opacity-100 ring-2 ring-blue-500" : "opacity-70"}`}
                style={{ ...typeStyle(segment.type), left: `${left}%`, width: `max(2px, ${width}%)` }}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
