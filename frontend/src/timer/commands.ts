// Reads of the program's tracking state shared by the clock and its checks.
import { invokeChecked } from "../bridge/bridge";
import { trackingStatusSchema } from "../bridge/replies";
import type { TrackingStatus } from "../state/atoms";
import { z } from "../zod";

const anyReply = z.unknown();

/** A seconds reply as a number; anything else counts as 0. */
async function seconds(command: string, date: string): Promise<number> {
  const reply = await invokeChecked(command, anyReply, { date });
  return typeof reply === "number" && Number.isFinite(reply) ? reply : 0;
}

/**
 * The total and break seconds the program holds for `day` (YYYY-MM-DD), the
 * day the page counts for: named, so that a program whose zone rules put
 * midnight elsewhere answers for the page's day, not its own.
 */
export async function readTodayTotals(day: string) {
  const [totalTrackedSeconds, breakSeconds] = await Promise.all([
    seconds("get_today_total_time", day),
    seconds("get_today_break_time_cmd", day),
  ]);
  return { totalTrackedSeconds, breakSeconds };
}

/** The status the tracking flags stand for, without asking about breaks. */
export async function readTrackingFlags(): Promise<TrackingStatus> {
  const flags = await invokeChecked("get_tracking_status", trackingStatusSchema);
  if (!flags?.active) return "notTracking";
  return flags.paused ? "paused" : "started";
}

export const isRunning = (status: TrackingStatus) => status === "started" || status === "break";

/** The local calendar date as YYYY-MM-DD. */
export function localDate(now = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** Milliseconds from `now` to the next local midnight. */
export function msUntilMidnight(now = new Date()): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return next.getTime() - now.getTime();
}
