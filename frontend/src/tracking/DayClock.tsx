// The day's total on the tracking panel. It reads the clock's seconds by
// itself so that only these digits render again at each tick, not the panel.
// Breaks are not work: the clock stands still during one (the break has its own countdown).
// While the window is hidden the digits wait, and show the exact time when it opens.
import { useAtomValue } from "jotai";
import { Fragment } from "react";
import { dailyTargetSecondsAtom, workedSecondsAtom } from "../state/atoms";
import { useShownAtomValue } from "../state/useShownAtomValue";
import { clockParts, targetText } from "./format";

export function DayClock() {
  const [hours, minutes, seconds] = clockParts(useShownAtomValue(workedSecondsAtom));
  const target = useAtomValue(dailyTargetSecondsAtom);
  return (
    <div className="flex items-end gap-3" aria-label="Time tracked today">
      {[
        [hours, "Hour"],
        [minutes, "Min"],
        [seconds, "Sec"],
      ].map(([value, unit]) => (
        <div key={unit} className="text-center">
          {/* A box of its own fixed size (two digits, one line): a new digit is
              laid out and painted inside it alone, not across the whole screen.
              Each value is a new text node (the key), as text changed in place
              makes the web engine wake its frame clock at every tick; and it sits
              in a positioned box that stays, as a node added or removed in the
              flow has every box around it measured and painted again. */}
          <div className="relative h-10 w-[2ch] text-4xl font-bold tabular-nums [contain:size_layout]">
            <span className="absolute inset-0">
              <Fragment key={value}>{value}</Fragment>
            </span>
          </div>
          <div className="text-xs uppercase opacity-90">{unit}</div>
        </div>
      ))}
      <span className="pb-4 text-lg opacity-90">{targetText(target)}</span>
    </div>
  );
}
