// The running break on its chip, counting down. It keeps the second by itself
// so that only these digits render again at each tick, not the panel.
import { Fragment } from "react";
import type { BreakItem } from "../state/atoms";
import { breakRemaining } from "./breakClock";
import { clockParts } from "./format";
import { useEverySecond } from "./useEverySecond";

export function BreakCountdown({ item, start }: { item: BreakItem; start: number | null }) {
  useEverySecond();
  const [hours, minutes, seconds] = clockParts(start === null ? 0 : breakRemaining(start, item.duration));
  // Each pair of digits has a box of its own fixed size (two digits, one line):
  // a new digit is laid out and painted inside it alone, not across the window.
  // Each value is a new text node (the key), as text changed in place makes the
  // web engine wake its frame clock at every tick; and it sits in a positioned
  // box that stays, as a node added or removed in the flow has every box around
  // it measured and painted again.
  const digits = (value: string) => (
    <span className="relative inline-block h-5 w-[2ch] align-top tabular-nums [contain:size_layout]">
      <span className="absolute inset-0">
        <Fragment key={value}>{value}</Fragment>
      </span>
    </span>
  );
  return (
    <span>
      {item.icon} {item.label} ({digits(hours)}:{digits(minutes)}:{digits(seconds)})
    </span>
  );
}
