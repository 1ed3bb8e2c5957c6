// The small line above the task's name: the status, or while not tracking
// how long ago the last tracking stopped, which alone renders every second.
// The status words are capitals; a time ago is written as every screen writes
// it ("5m ago", where capitals would read as months), in sentence case like
// "No recent tracking".
import { useAtomValue } from "jotai";
import { lastTrackedOnAtom, stoppedForIdleAtom, type TrackingStatus } from "../state/atoms";
import { relativeTime } from "./format";
import { useEverySecond } from "./useEverySecond";

const sentenceCase = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function StatusTag({ status, breakLabel }: { status: TrackingStatus; breakLabel: string | null }) {
  const lastTrackedOn = useAtomValue(lastTrackedOnAtom);
  const idle = useAtomValue(stoppedForIdleAtom);
  useEverySecond(status === "notTracking");
  const tag =
    status === "started"
      ? "TRACKING STARTED"
      : status === "paused"
        ? "TRACKING PAUSED"
        : status === "break"
          ? `ON ${breakLabel ? `${breakLabel.toUpperCase()} ` : ""}BREAK`
          : lastTrackedOn !== null
            ? idle
              ? `STOPPED FOR INACTIVITY · ${relativeTime(lastTrackedOn)}`
              : sentenceCase(relativeTime(lastTrackedOn))
            : "No recent tracking";
  return (
    <p className="text-xs font-semibold tracking-wider opacity-90" data-testid="status-tag">
      {tag}
    </p>
  );
}
