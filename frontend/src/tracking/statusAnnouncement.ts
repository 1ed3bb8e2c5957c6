import type { TrackingStatus } from "../state/atoms";

/** What a change of the tracking status says to a screen reader; null for no change. */
export function statusAnnouncement(from: TrackingStatus, to: TrackingStatus, breakLabel: string | null, idle = false): string | null {
  if (from === to) return null;
  switch (to) {
    case "started":
      if (from === "paused") return "Tracking resumed";
      if (from === "break") return "Break ended. Tracking resumed";
      return "Tracking started";
    case "paused":
      return from === "break" ? "Break ended. Tracking paused" : "Tracking paused";
    case "break":
      return breakLabel ? `${breakLabel} break started` : "Break started";
    case "notTracking":
      return idle ? "Tracking stopped for inactivity" : "Tracking stopped";
  }
}
