import { Minus, Plus } from "lucide-react";
import { formatClock } from "../format/dates";

const DAY = 24 * 60;

/**
 * A time of day between a minus and a plus button that move it by `step`
 * minutes, held between `min` and `max`. The time reads as the rest of the
 * screen writes times, in the user's locale; from the keyboard it is a spin
 * button (arrows by the step, Page Up and Page Down by an hour, Home and End
 * to the bounds).
 */
export function TimeStepper({
  label,
  value,
  onChange,
  step = 5,
  min = 0,
  max = DAY - 1,
}: {
  label: string;
  value: number;
  onChange: (minutes: number) => void;
  step?: number;
  min?: number;
  max?: number;
}) {
  const text = formatClock(Math.floor(value / 60), value % 60);
  const to = (minutes: number) => {
    const held = Math.min(max, Math.max(min, minutes));
    if (held !== value) onChange(held);
  };
  const keys: Record<string, () => void> = {
    ArrowUp: () => to(value + step),
    ArrowDown: () => to(value - step),
    PageUp: () => to(value + 60),
    PageDown: () => to(value - 60),
    Home: () => to(min),
    End: () => to(max),
  };
  // At a bound the button says it does nothing, and keeps the focus (a disabled button would drop it).
  const button = "rounded-md border p-2 aria-disabled:opacity-40";
  return (
    <div className="flex items-center gap-2">
      <button type="button" aria-label={`${label} earlier`} aria-disabled={value <= min} className={button} onClick={() => to(value - step)}>
        <Minus className="h-4 w-4" aria-hidden />
      </button>
      <div
        role="spinbutton"
        tabIndex={0}
        aria-label={label}
        aria-valuemin={min}
        aria-valuemax={max}
        aria-valuenow={value}
        aria-valuetext={text}
        onKeyDown={(event) => {
          const key = keys[event.key];
          if (!key) return;
          event.preventDefault();
          key();
        }}
        className="min-w-[6.5rem] rounded-md border px-2 py-1.5 text-center text-sm tabular-nums focus:outline-2 focus:outline-offset-1"
      >
        {text}
      </div>
      <button type="button" aria-label={`${label} later`} aria-disabled={value >= max} className={button} onClick={() => to(value + step)}>
        <Plus className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}
