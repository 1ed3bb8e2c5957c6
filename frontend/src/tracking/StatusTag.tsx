// The small line above the task's name: the status, or while not tracking
// how long ago the last tracking stopped, which alone renders every second.
// Capitals like the status words beside it; the lists elsewhere use normal case.
import { useAtomValue } from "jotai";
import { lastTrackedOnAtom, stoppedForIdleAtom, type TrackingStatus } from "../state/atoms";
import { relativeTime } from "./format";
import { useEverySecond } from "./useEverySecond";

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
            ? `${idle ? "STOPPED FOR INACTIVITY · " : ""}${relativeTime(lastTrackedOn).toUpperCase()}`
            : "No recent tracking";
  return (
    <p className="text-xs font-semibold tracking-wider opacity-90" data-testid="status-tag">
      {tag}
    </p>
  );
}
