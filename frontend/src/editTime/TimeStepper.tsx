import { Minus, Plus } from "lucide-react";
import { hhmm } from "./adjustment";

const DAY = 24 * 60;
const wrap = (minutes: number) => ((minutes % DAY) + DAY) % DAY;

/** A time of day between a minus and a plus button that move it by `step` minutes, wrapping at midnight. */
export function TimeStepper({ label, value, onChange, step = 5 }: { label: string; value: number; onChange: (minutes: number) => void; step?: number }) {
  return (
    <div className="flex items-center gap-2">
      <button type="button" aria-label={`${label} earlier`} className="rounded-md border p-2" onClick={() => onChange(wrap(value - step))}>
        <Minus className="h-4 w-4" />
      </button>
      <input
        type="time"
        aria-label={label}
        value={hhmm(value)}
        onChange={(e) => {
          const [h, m] = e.target.value.split(":").map(Number);
          if (Number.isFinite(h) && Number.isFinite(m)) onChange(h * 60 + m);
        }}
        className="rounded-md border px-2 py-1.5 font-mono text-sm"
      />
      <button type="button" aria-label={`${label} later`} className="rounded-md border p-2" onClick={() => onChange(wrap(value + step))}>
        <Plus className="h-4 w-4" />
      </button>
    </div>
  );
}
