// The running break on its chip, counting down. It keeps the second by itself
// so that only these digits render again at each tick, not the panel.
import { useEffect, useState } from "react";
import type { BreakItem } from "../state/atoms";
import { breakRemaining, nowSeconds } from "./breakClock";
import { clockParts } from "./format";

export function BreakCountdown({ item, start }: { item: BreakItem; start: number | null }) {
  const [now, setNow] = useState(nowSeconds);
  useEffect(() => {
    const id = setInterval(() => setNow(nowSeconds()), 1000);
    return () => clearInterval(id);
  }, []);
  const [hours, minutes, seconds] = clockParts(start === null ? 0 : breakRemaining(start, item.duration, now));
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
