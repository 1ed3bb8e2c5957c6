// The charts' shared pieces: series colours as style variables, the tooltip
// and the words a screen reader is told of the point the tooltip shows.
import { useEffect, type CSSProperties, type HTMLAttributes, type ReactNode } from "react";
import { useActiveTooltipDataPoints } from "recharts";
import { formatDuration } from "../../insights/duration";

export interface SeriesConfig {
  [key: string]: { label: string; color: string };
}

const DURATION_KEYS = new Set(["productive", "unproductive", "hours", "totalSeconds"]);

export function ChartContainer({
  config,
  children,
  className = "",
  ...events
}: { config: SeriesConfig; children: ReactNode; className?: string } & Pick<HTMLAttributes<HTMLDivElement>, "onFocus" | "onBlur">) {
  const style = Object.fromEntries(Object.entries(config).map(([key, { color }]) => [`--color-${key}`, color])) as CSSProperties;
  return (
    <div className={`text-xs ${className}`} style={style} {...events}>
      {children}
    </div>
  );
}

/** A series' value as the tooltip writes it. */
function valueText(key: string, value: unknown): string {
  const n = typeof value === "number" ? value : Number(value);
  return DURATION_KEYS.has(key) ? formatDuration(n) : n.toLocaleString();
}

/** A chart point in words: "Mar 5: Productive 2h 5m, Unproductive 10m". */
export function pointText(point: Record<string, unknown>, config: SeriesConfig): string {
  const series = Object.entries(config).map(([key, { label }]) => `${label} ${valueText(key, point[key])}`);
  return `${typeof point.label === "string" ? point.label : ""}: ${series.join(", ")}`;
}

/**
 * Inside a chart: hands `say` the words of the point the tooltip shows (the
 * one the arrow keys step to), "" when it shows none.
 */
export function SpokenPoint({ config, say }: { config: SeriesConfig; say: (text: string) => void }) {
  const point = useActiveTooltipDataPoints<Record<string, unknown>>()?.[0];
  const text = point ? pointText(point, config) : "";
  useEffect(() => say(text), [text, say]);
  return null;
}

interface TooltipEntry {
  dataKey?: unknown;
  value?: unknown;
}

/** The hovered point's label and each series with its swatch and value. */
export function ChartTooltip({
  active,
  payload,
  label,
  config,
  hideLabel = false,
}: {
  active?: boolean;
  payload?: readonly TooltipEntry[];
  label?: unknown;
  config: SeriesConfig;
  hideLabel?: boolean;
}) {
  if (!active || !payload?.length) return null;
  return (
    <div className="rounded-md border bg-white px-3 py-2 text-xs shadow">
      {!hideLabel && typeof label === "string" && <div className="mb-1 font-medium">{label}</div>}
      {payload.map((entry) => {
        const key = typeof entry.dataKey === "string" ? entry.dataKey : "";
        return (
          <div key={key} className="flex items-center gap-2">
            <span className="h-2.5 w-2.5 rounded-sm" style={{ background: config[key]?.color }} />
            <span className="text-gray-500">{config[key]?.label ?? key}</span>
            <span className="ml-auto font-mono">{valueText(key, entry.value)}</span>
          </div>
        );
      })}
    </div>
  );
}

/** The theme's first chart colour. */
export const CHART_1 = "hsl(12 76% 61%)";
export const CHART_RED = "#dc2626";
/** Productive time: green, as on the activity summary's bars, so it never reads as a second red. */
export const CHART_GREEN = "#16a34a";
export const PROJECT_COLOURS = ["#4ade80", "#60a5fa", "#1d4ed8", "#facc15", "#b91c1c", "#9ca3af", "#f97316", "#14b8a6"];
