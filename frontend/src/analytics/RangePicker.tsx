import { CalendarDays } from "lucide-react";
import { useState } from "react";
import { toast } from "../notify/toast";
import { localDate, todayIn } from "../time/zonedTime";
import { useDisplayZone } from "../state/userZone";
import type { CustomRange } from "../insights/periods";
import { pickerDay } from "../insights/periods";
import { formatDayRange } from "../format/dates";
import { Calendar, CalendarPopover } from "../ui/DatePicker";

const sameDay = (a: Date, b: Date) => localDate(a) === localDate(b);

/** The hint beside the pointer for the day under it; `today` is the date in the display zone. */
export function pickerHint(day: Date, range: CustomRange | null, today: string): string | null {
  if (localDate(day) > today) return "This date is disabled";
  if (!range) return "Select a date";
  if (range.end) return null;
  return localDate(day) <= localDate(range.start) ? "Select a start date" : "Select an end date";
}

export function pickerLabel(range: CustomRange | null): string {
  if (!range) return "Custom";
  return range.end ? formatDayRange(localDate(range.start), localDate(range.end)) : pickerDay(range.start);
}

/** A button with a two-month calendar that reports a range of past days, or none. */
export function RangePicker({
  value,
  active,
  id,
  panelId,
  onPress,
  onChange,
}: {
  value: CustomRange | null;
  active: boolean;
  /** Its id as a tab of the range row, and the panel that row shows in. */
  id?: string;
  panelId?: string;
  onPress: () => void;
  onChange: (range: CustomRange | null) => void;
}) {
  const [open, setOpen] = useState(false);
  const [hover, setHover] = useState<{ x: number; y: number; day: Date } | null>(null);
  // The calendar's cells are calendar days; the last one that may be picked is today in the display zone.
  const today = todayIn(useDisplayZone());
  const lastDay = new Date(`${today}T12:00:00`);
  const hint = hover ? pickerHint(hover.day, value, today) : null;

  const choose = (day: Date) => {
    if (localDate(day) > today) return;
    if (!value || value.end || localDate(day) < localDate(value.start)) {
      onChange({ start: day });
      return;
    }
    if (sameDay(day, value.start)) {
      toast.error("Please select a proper date range.");
      return;
    }
    onChange({ start: value.start, end: day });
    setOpen(false);
  };

  return (
    <>
      <CalendarPopover
        open={open}
        onOpenChange={(next) => {
          if (next) onPress();
          setOpen(next);
          if (!next) setHover(null);
        }}
        trigger={
          <button
            type="button"
            role="tab"
            id={id}
            aria-selected={active}
            aria-controls={panelId}
            tabIndex={active ? 0 : -1}
            className={`flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm ${active ? "bg-white shadow" : "text-gray-600"}`}
          >
            <CalendarDays className="h-4 w-4" aria-hidden />
            {pickerLabel(value)}
          </button>
        }
      >
        <div
          onMouseLeave={() => setHover(null)}
          onMouseMove={(event) => {
            const day = (event.target as HTMLElement).closest("[data-day]")?.getAttribute("data-day");
            setHover(day ? { x: event.clientX + 12, y: event.clientY + 12, day: new Date(`${day}T12:00:00`) } : null);
          }}
        >
          <Calendar
            mode="range"
            numberOfMonths={2}
            defaultMonth={value?.start ?? lastDay}
            endMonth={lastDay}
            today={lastDay}
            disabled={{ after: lastDay }}
            selected={value ? { from: value.start, to: value.end } : undefined}
            onDayClick={(day, modifiers) => !modifiers.disabled && choose(day)}
          />
          {value && (
            <button type="button" onClick={() => onChange(null)} className="mt-2 rounded-md border px-3 py-1 text-sm">
              Clear selection
            </button>
          )}
        </div>
      </CalendarPopover>
      {open && hint && hover && (
        <div className="pointer-events-none fixed z-[60] rounded bg-gray-900 px-2 py-1 text-xs text-white" style={{ left: hover.x, top: hover.y }}>
          {hint}
        </div>
      )}
    </>
  );
}
