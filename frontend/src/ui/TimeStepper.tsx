import { Minus, Plus } from "lucide-react";
import { useState } from "react";
import { formatClock } from "../format/dates";
import { parseClockInput } from "../time/clockInput";

const DAY = 24 * 60;

/**
 * A time of day between a minus and a plus button that move it by `step`
 * minutes, held between `min` and `max`. The time reads as the rest of the
 * screen writes times, in the user's locale; from the keyboard it is a spin
 * button (arrows by the step, Page Up and Page Down by an hour, Home and End
 * to the bounds) whose time can also be typed ("11:34 PM", "2334"), taken on
 * Enter or on leaving the field, so a minute the step jumps over can be had.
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
  // What is being typed, until it is taken or given up.
  const [draft, setDraft] = useState<string | null>(null);
  const to = (minutes: number) => {
    setDraft(null);
    const held = Math.min(max, Math.max(min, minutes));
    if (held !== value) onChange(held);
  };
  const take = () => {
    if (draft === null) return;
    const typed = parseClockInput(draft);
    if (typed === null) setDraft(null);
    else to(typed);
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
      <input
        role="spinbutton"
        type="text"
        inputMode="text"
        autoComplete="off"
        spellCheck={false}
        aria-label={label}
        aria-valuemin={min}
        aria-valuemax={max}
        aria-valuenow={value}
        aria-valuetext={text}
        value={draft ?? text}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={take}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            // Enter takes the typed time; it does not send the form around the field.
            event.preventDefault();
            take();
            return;
          }
          if (event.key === "Escape" && draft !== null) {
            event.preventDefault();
            event.stopPropagation();
            setDraft(null);
            return;
          }
          // While typing, Home and End move in the text.
          const key = draft !== null && (event.key === "Home" || event.key === "End") ? undefined : keys[event.key];
          if (!key) return;
          event.preventDefault();
          key();
        }}
        className="w-[6.5rem] rounded-md border px-2 py-1.5 text-center text-sm tabular-nums focus:outline-2 focus:outline-offset-1"
      />
      <button type="button" aria-label={`${label} later`} aria-disabled={value >= max} className={button} onClick={() => to(value + step)}>
        <Plus className="h-4 w-4" aria-hidden />
      </button>
    </div>
  );
}
