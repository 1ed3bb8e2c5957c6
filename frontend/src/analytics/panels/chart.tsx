// The charts' shared pieces: series colours as style variables and the tooltip.
import type { CSSProperties, ReactNode } from "react";
import { formatDuration } from "../../insights/duration";

export interface SeriesConfig {
  [key: string]: { label: string; color: string };
}

const DURATION_KEYS = new Set(["productive", "unproductive", "hours", "totalSeconds"]);

export function ChartContainer({ config, children, className = "" }: { config: SeriesConfig; children: ReactNode; className?: string }) {
  const style = Object.fromEntries(Object.entries(config).map(([key, { color }]) => [`--color-${key}`, color])) as CSSProperties;
  return (
    <div className={`text-xs ${className}`} style={style}>
      {children}
    </div>
  );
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
        const value = typeof entry.value === "number" ? entry.value : Number(entry.value);
        return (
          <div key={key} className="flex items-center gap-2">
            <span className="h-2.5 w-2.5 rounded-sm" style={{ background: config[key]?.color }} />
            <span className="text-gray-500">{config[key]?.label ?? key}</span>
            <span className="ml-auto font-mono">{DURATION_KEYS.has(key) ? formatDuration(value) : value.toLocaleString()}</span>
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
