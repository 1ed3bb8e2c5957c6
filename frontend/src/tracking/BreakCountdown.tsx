// The running break on its chip, counting down. It keeps the second by itself
// so that only these digits render again at each tick, not the panel.
import type { BreakItem } from "../state/atoms";
import { breakRemaining } from "./breakClock";
import { clockParts } from "./format";
import { useEverySecond } from "./useEverySecond";

export function BreakCountdown({ item, start }: { item: BreakItem; start: number | null }) {
  useEverySecond();
  const [hours, minutes, seconds] = clockParts(start === null ? 0 : breakRemaining(start, item.duration));
  // Each pair of digits has a box of its own fixed size (two digits, one line):
  // a new digit is laid out and painted inside it alone, not across the window.
  const digits = (value: string) => (
    <span className="inline-block h-5 w-[2ch] align-top tabular-nums [contain:size_layout]">{value}</span>
  );
  return (
    <span>
      {item.icon} {item.label} ({digits(hours)}:{digits(minutes)}:{digits(seconds)})
    </span>
  );
}
