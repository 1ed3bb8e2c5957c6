import { Coffee, X } from "lucide-react";
import { useRef, useState } from "react";
import type { BreakItem } from "../state/atoms";
import { BreakCountdown } from "./BreakCountdown";

/** The chips' background on the panel's colour, and while the pointer is over one. */
export interface ChipTone {
  chip: string;
  hover: string;
}

interface Props {
  offered: BreakItem[];
  loadError: string | null;
  running: BreakItem | null;
  /** When the running break began, in seconds since the epoch. */
  runningSince: number | null;
  starting: boolean;
  onChoose: (item: BreakItem) => Promise<boolean | undefined>;
  tone: ChipTone;
}

export function BreakChip({ offered, loadError, running, runningSince, starting, onChoose, tone }: Props) {
  const [open, setOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  // The chips go away with the focus on one of them: it goes back to the chip that opened them.
  const close = () => {
    toggle.current?.focus();
    setOpen(false);
  };
  return (
    <div
      className="flex flex-wrap items-center gap-2"
      onKeyDown={(event) => {
        if (event.key !== "Escape" || !open) return;
        event.preventDefault();
        close();
      }}
    >
      <button
        ref={toggle}
        type="button"
        onClick={() => setOpen(!open)}
        aria-expanded={open}
        className={`flex items-center gap-1 rounded-full px-3 py-1 text-sm font-medium ${tone.chip} ${tone.hover}`}
      >
        {running ? (
          <BreakCountdown item={running} start={runningSince} />
        ) : (
          <>
            <Coffee className="h-4 w-4" aria-hidden /> Break
          </>
        )}
      </button>
      {open && (
        <div className={`flex flex-wrap items-center gap-2 rounded-full px-2 py-1 ${tone.chip}`}>
          {loadError ? (
            <span className="px-2 text-sm">{loadError}</span>
          ) : offered.length === 0 ? (
            <span className="px-2 text-sm">No breaks configured</span>
          ) : (
            <ul aria-label="Breaks" className="flex flex-wrap gap-2">
            {offered.map((item) => (
              <li key={item.label}>
              <button
                type="button"
                aria-disabled={starting}
                onClick={() => !starting && void onChoose(item).then((started) => started && close())}
                className={`rounded-full px-3 py-1 text-sm ${running?.label === item.label ? "bg-white text-gray-900" : `${tone.chip} ${tone.hover}`} ${starting ? "opacity-50" : ""}`}
              >
                {item.icon ? `${item.icon} ` : ""}
                {item.label}
              </button>
              </li>
            ))}
            </ul>
          )}
          <button type="button" aria-label="Close breaks" onClick={close} className={`rounded-full p-1 ${tone.hover}`}>
            <X className="h-4 w-4" aria-hidden />
          </button>
        </div>
      )}
    </div>
  );
}
