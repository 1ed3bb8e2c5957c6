// Two digits of a clock that changes every second, in a box of its own fixed
// size (two digits, one line), so a new digit is laid out and painted inside
// it alone. Each value is a new text node (the key), as text changed in place
// makes the web engine wake its frame clock at every tick; and it sits in a
// positioned box that stays, as a node added or removed in the flow has every
// box around it measured and painted again.
import { Fragment } from "react";

export function TickingDigits({ value, className }: { value: string; className: string }) {
  return (
    <span className={`relative w-[2ch] tabular-nums [contain:size_layout] ${className}`}>
      <span className="absolute inset-0">
        <Fragment key={value}>{value}</Fragment>
      </span>
    </span>
  );
}
