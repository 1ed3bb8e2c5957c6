// The day's total on the tracking panel. It reads the clock's seconds by
// itself so that only these digits render again at each tick, not the panel.
// Breaks are not work: the clock stands still during one (the break has its own countdown).
// While the window is hidden the digits wait, and show the exact time when it opens.
import { useAtomValue } from "jotai";
import { dailyTargetSecondsAtom, workedSecondsAtom } from "../state/atoms";
import { useShownAtomValue } from "../state/useShownAtomValue";
import { clockParts, targetText } from "./format";
import { TickingDigits } from "../ui/TickingDigits";

export function DayClock() {
  const [hours, minutes, seconds] = clockParts(useShownAtomValue(workedSecondsAtom));
  const target = useAtomValue(dailyTargetSecondsAtom);
  return (
    <div role="timer" className="flex items-end gap-3" aria-label="Time tracked today">
      {[
        [hours, "Hour"],
        [minutes, "Min"],
        [seconds, "Sec"],
      ].map(([value, unit]) => (
        <div key={unit} className="text-center">
          <TickingDigits value={value} className="block h-10 text-4xl font-bold" />
          <div className="text-xs uppercase opacity-90">{unit}</div>
        </div>
      ))}
      {target > 0 && <span className="pb-4 text-lg opacity-90">{targetText(target)}</span>}
    </div>
  );
}
