import { Minus, Plus } from "lucide-react";
import { formatClock } from "../format/dates";

const DAY = 24 * 60;
const wrap = (minutes: number) => ((minutes % DAY) + DAY) % DAY;

/**
 * A time of day between a minus and a plus button that move it by `step`
 * minutes, wrapping at midnight. The time reads as the rest of the screen
 * writes times, in the user's locale; from the keyboard it is a spin button
 * (arrows by the step, Page Up and Page Down by an hour).
 */
export function TimeStepper({ label, value, onChange, step = 5 }: { label: string; value: number; onChange: (minutes: number) => void; step?: number }) {
  const text = formatClock(Math.floor(value / 60), value % 60);
  const keys: Record<string, number> = { ArrowUp: step, ArrowDown: -step, PageUp: 60, PageDown: -60 };
  return (
    <div className="flex items-center gap-2">
      <button type="button" aria-label={`${label} earlier`} className="rounded-md border p-2" onClick={() => onChange(wrap(value - step))}>
        <Minus className="h-4 w-4" aria-hidden />
      </button>
      <div
        role="spinbutton"
        tabIndex={0}
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={DAY - 1}
        aria-valuenow={value}
        aria-valuetext={text}
        onKeyDown={(event) => {
          const by = keys[event.key];
          if (by === undefined) return;
          event.preventDefault();
          onChange(wrap(value + by));
        }}
        className="min-w-[6.5rem] rounded-md border px-2 py-1.5 text-center text-sm tabular-nums focus:outline-2 focus:outline-offset-1"
      >
        {text}
      </div>
      <button type="button" aria-label={`${label} later`} className="rounded-md border p-2" onClick={() => onChange(wrap(value + step))}>
        <Plus className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}
