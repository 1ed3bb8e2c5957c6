// The running break on its chip, counting down. It keeps the second by itself
// so that only these digits render again at each tick, not the panel.
import type { BreakItem } from "../state/atoms";
import { breakRemaining } from "./breakClock";
import { clockParts } from "./format";
import { TickingDigits } from "./TickingDigits";
import { useEverySecond } from "./useEverySecond";

export function BreakCountdown({ item, start }: { item: BreakItem; start: number | null }) {
  useEverySecond();
  const [hours, minutes, seconds] = clockParts(start === null ? 0 : breakRemaining(start, item.duration));
  const digits = (value: string) => <TickingDigits value={value} className="inline-block h-5 align-top" />;
  return (
    <span>
      {item.icon} {item.label} ({digits(hours)}:{digits(minutes)}:{digits(seconds)})
    </span>
  );
}
