// The running break on its chip, counting down. It keeps the second by itself
// so that only these digits render again at each tick, not the panel.
import { useAtomValue } from "jotai";
import type { BreakItem } from "../state/atoms";
import { breakClockAtom, breakRemaining, clockOf } from "../timer/breakClock";
import { clockParts } from "./format";
import { TickingDigits } from "../ui/TickingDigits";
import { useEverySecond } from "./useEverySecond";

export function BreakCountdown({ item, start }: { item: BreakItem; start: number | null }) {
  useEverySecond();
  const clock = clockOf(useAtomValue(breakClockAtom), start);
  const [hours, minutes, seconds] = clockParts(clock ? breakRemaining(clock, item.duration) : item.duration);
  const digits = (value: string) => <TickingDigits value={value} className="inline-block h-5 align-top" />;
  return (
    <span>
      {item.icon} {item.label} ({digits(hours)}:{digits(minutes)}:{digits(seconds)})
    </span>
  );
}
