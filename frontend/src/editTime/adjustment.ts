// The rules of a time-adjustment request: its starting times, the limits a
// chosen stretch must keep, and the body sent to the service.
import { formatClockText, formatIsoTime } from "../format/dates";
import { dateInZone, parseInstant, wallClockToUnix, wallTimeIn } from "../time/zonedTime";
import type { ActivityLog } from "./timeline";

export interface AssignedProject {
  projectName: string;
  projectId: number | string;
  tasks?: { taskName: string; taskId: number | string }[];
}

/** Minutes since midnight. */
export type Minutes = number;

/** The log's start or end as minutes of the day in the zone (seconds as a fraction), else from its clock text; 0 when unreadable. */
function exactMinutes(iso: string | undefined, clock: string | undefined, zone: string): number {
  const ms = parseInstant(iso);
  if (ms !== null) {
    const wall = wallTimeIn(ms, zone);
    return wall.hour * 60 + wall.minute + wall.second / 60;
  }
  const [h, m, sec] = (clock ?? "").split(":").map(Number);
  const part = (n: number | undefined) => (n !== undefined && Number.isFinite(n) ? n : 0);
  return part(h) * 60 + part(m) + part(sec) / 60;
}

/** The whole minutes a time adjustment of an untracked log may claim, as a stretch of the day. */
export interface AdjustmentBounds {
  min: Minutes;
  max: Minutes;
  /** The gap's end lies after `now`: its end is held at now. */
  heldAtNow: boolean;
}

/** A stretch of the day, from `start` up to `end`. */
export interface Stretch {
  start: Minutes;
  end: Minutes;
}

/**
 * The gap as the form reads it: its whole minutes (its start rounded up, its
 * end down), so the gap, its length and what can be claimed of it read alike.
 */
export function gapMinutes(log: ActivityLog, zone: string): Stretch {
  return { start: Math.ceil(exactMinutes(log.startISO, log.start, zone)), end: Math.floor(exactMinutes(log.endISO, log.end, zone)) };
}

/** The gap's length in seconds as its row in the log shows it: its session, else its start to its end. */
export function gapSeconds(log: ActivityLog, zone: string): number {
  if (typeof log.session === "number" && Number.isFinite(log.session)) return log.session;
  return Math.max(0, Math.round((exactMinutes(log.endISO, log.end, zone) - exactMinutes(log.startISO, log.start, zone)) * 60));
}

/**
 * An adjustment claims untracked time only: the whole minutes inside the gap
 * (so it never overlaps tracked time), and none after `now` on the log's day;
 * a later day has none at all (`max` at or before `min`).
 */
export function adjustmentBounds(log: ActivityLog, zone: string, now: number): AdjustmentBounds {
  const gap = gapMinutes(log, zone);
  const min = gap.start;
  let max = gap.end;
  const today = dateInZone(now, zone);
  const day = log.date ?? today;
  if (day > today) return { min, max: min, heldAtNow: true };
  if (day < today) return { min, max, heldAtNow: false };
  const wall = wallTimeIn(now, zone);
  const nowMinute = wall.hour * 60 + wall.minute;
  const heldAtNow = nowMinute < max;
  if (heldAtNow) max = nowMinute;
  return { min, max, heldAtNow };
}

/** The stretches of the bounds that no pending request claims, earliest first. */
export function freeStretches(bounds: AdjustmentBounds, claims: readonly Stretch[]): Stretch[] {
  const free: Stretch[] = [];
  let from = bounds.min;
  for (const claim of [...claims].sort((a, b) => a.start - b.start)) {
    if (claim.start > from) free.push({ start: from, end: Math.min(claim.start, bounds.max) });
    from = Math.max(from, claim.end);
  }
  free.push({ start: from, end: bounds.max });
  return free.filter((stretch) => stretch.end > stretch.start);
}

/**
 * The stretch the form opens on: from the first free minute, as long as the
 * rule allows (all of it without a limit; under "BELOW_15_MIN" at most 15
 * minutes; under "BETWEEN_15_30_MIN" held between 15 and 30; under
 * "ABOVE_30_MIN" at least 30), never past the free stretch it starts in.
 */
export function openingStretch(bounds: AdjustmentBounds, claims: readonly Stretch[], limit: number, setting: string): Stretch {
  const free = freeStretches(bounds, claims)[0];
  if (!free) return { start: bounds.min, end: bounds.min };
  const length = free.end - free.start;
  const wanted =
    limitOf(limit) === null
      ? length
      : setting === "ABOVE_30_MIN"
        ? Math.max(length, 30)
        : setting === "BETWEEN_15_30_MIN"
          ? Math.min(Math.max(length, 15), 30)
          : Math.min(length, 15);
  return { start: free.start, end: Math.min(free.start + wanted, free.end) };
}

/** Why a chosen stretch leaves the bounds or overlaps a pending request, or null. */
export function boundsProblem(start: Minutes, end: Minutes, bounds: AdjustmentBounds, claims: readonly Stretch[] = []): string | null {
  if (bounds.max <= bounds.min) return "This untracked time is not over yet: there is nothing to request for it.";
  if (freeStretches(bounds, claims).length === 0) return "All of this untracked time already has an adjustment waiting for approval.";
  if (end > bounds.max && bounds.heldAtNow) return "A time adjustment cannot end later than now.";
  if (start < bounds.min || end > bounds.max) return "A time adjustment must stay inside its untracked time.";
  if (claims.some((claim) => claim.start < end && claim.end > start))
    return "Part of this time already has an adjustment waiting for approval.";
  return null;
}

export function limitOf(limit: number): number | null {
  return limit > 0 ? limit : null;
}

export function withinLimits(minutes: number, limit: number, setting: string): boolean {
  if (setting === "ABOVE_30_MIN") return minutes >= 30 && minutes <= limit;
  if (setting === "BETWEEN_15_30_MIN") return minutes >= 15 && minutes <= 30;
  return minutes <= 15;
}

/** The limit named in the "exceeds" message. */
function namedLimit(limit: number, originalDuration: number): number {
  return limitOf(limit) ?? Math.abs(limit || originalDuration);
}

/** The red box under the summary, or null. */
export function rangeProblem(newDuration: number, originalDuration: number, limit: number, setting: string): string | null {
  if (newDuration <= 0)
    return "Start Time cannot be later than End Time. Please adjust the times so the duration is positive.";
  if (withinLimits(newDuration, limit, setting)) return null;
  if (setting === "BETWEEN_15_30_MIN") return "Adjusted time block must be between 15 and 30 minutes.";
  if (setting === "ABOVE_30_MIN") return `Adjusted time block must be at least 30 minutes and not exceed ${limit} minutes.`;
  return `Adjusted time block exceeds the allowed manual time limit of ${namedLimit(limit, originalDuration)} minutes.`;
}

export interface AdjustmentChoice {
  start: Minutes;
  end: Minutes;
  projectName: string;
  taskName: string;
  remark: string;
}

/** Why the request cannot be sent, or null. */
export function submitProblem(
  choice: AdjustmentChoice,
  originalDuration: number,
  limit: number,
  setting: string,
  bounds?: AdjustmentBounds,
  claims: readonly Stretch[] = [],
): string | null {
  const minutes = choice.end - choice.start;
  const outside = bounds ? boundsProblem(choice.start, choice.end, bounds, claims) : null;
  if (outside) return outside;
  if (minutes <= 0) return "Start time must be earlier than end time.";
  if (!withinLimits(minutes, limit, setting)) {
    if (setting === "BETWEEN_15_30_MIN") return "Time adjustment must be between 15 and 30 minutes.";
    if (setting === "ABOVE_30_MIN") return `Time adjustment must be at least 30 minutes and not exceed ${limit} minutes.`;
    return `Time adjustment exceeds the allowed manual time limit of ${namedLimit(limit, originalDuration)} minutes.`;
  }
  if (!choice.projectName) return "Please select a project.";
  if (!choice.taskName) return "Please select a task.";
  return null;
}

export const hhmm = (minutes: Minutes) =>
  `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;

/** The body of a manual-time request. */
export function adjustmentBody(
  log: ActivityLog,
  choice: AdjustmentChoice,
  originalDuration: number,
  setting: string,
  zone: string,
  projects: readonly AssignedProject[],
) {
  const date = log.date ?? "";
  const minutes = choice.end - choice.start;
  const project = projects.find((p) => p.projectName === choice.projectName);
  const task = project?.tasks?.find((t) => t.taskName === choice.taskName);
  const midnight = Date.parse(`${date}T00:00:00Z`);
  return {
    requestType: "manual",
    requestedForDate: Number.isNaN(midnight) ? 0 : Math.floor(midnight / 1000),
    requestedForHours: minutes / 60,
    startTime: wallClockToUnix(date, hhmm(choice.start), zone),
    endTime: wallClockToUnix(date, hhmm(choice.end), zone),
    ...(choice.remark ? { remark: choice.remark } : {}),
    metadata: {
      originalStartTime: log.start,
      originalEndTime: log.end,
      projectId: project?.projectId,
      taskId: task?.taskId,
      projectName: choice.projectName,
      taskName: choice.taskName,
      timezone: zone,
      originalDurationMinutes: originalDuration,
      newDurationMinutes: minutes,
      manualTimeSetting: setting,
    },
  };
}

const NO_PROJECT = ["No Project", "Untracked Time", "Idle Time", "Break Time", "Break time"];

/** The project and task the form opens with: none for logs that are not project work. */
export function initialProject(log: ActivityLog): { projectName: string; taskName: string } {
  if (!log.project || NO_PROJECT.includes(log.project)) return { projectName: "", taskName: "" };
  return { projectName: log.project, taskName: log.task ?? "" };
}

/**
 * A log's start or end in the zone and the user's locale, else its clock text
 * written the same way (to the minute, as the instant is), else as it came.
 */
export function logClock(iso: string | undefined, clock: string | undefined, zone: string): string {
  return formatIsoTime(iso, zone) ?? formatClockText(clock?.replace(/^(\d{1,2}:\d{2}):\d{2}$/, "$1")) ?? clock ?? "-";
}

/** The key that ties a request to the log it was made for. */
export function logKey(log: { date?: unknown; start?: unknown; end?: unknown }): string {
  const text = (value: unknown) => (typeof value === "string" || typeof value === "number" ? String(value) : "");
  return `${text(log.date)}|${text(log.start)}|${text(log.end)}`;
}

/**
 * The stretches of each log that a time adjustment waiting for approval
 * claims, by the log's key, from the user's own requests: a pending manual
 * request names the log's start and end in its metadata, its day as that
 * day's midnight in UTC, and its own stretch as Unix seconds. A request
 * without a readable stretch claims the whole log, so none is asked twice.
 */
export function pendingClaims(requests: readonly unknown[], zone: string): Map<string, Stretch[]> {
  const claims = new Map<string, Stretch[]>();
  for (const item of requests) {
    if (typeof item !== "object" || item === null) continue;
    const request = item as Record<string, unknown>;
    const meta = (request.metadata ?? {}) as Record<string, unknown>;
    if (String(request.requestType).toLowerCase() !== "manual" || String(request.approvalStatus).toLowerCase() !== "pending") continue;
    const day = typeof request.requestedForDate === "number" ? new Date(request.requestedForDate * 1000).toISOString().slice(0, 10) : "";
    const key = logKey({ date: day, start: meta.originalStartTime, end: meta.originalEndTime });
    claims.set(key, [...(claims.get(key) ?? []), requestStretch(request, zone)]);
  }
  return claims;
}

const WHOLE_DAY: Stretch = { start: 0, end: 24 * 60 };

/** The stretch a request asks for, as minutes of its day in the zone. */
export function requestStretch(request: { startTime?: unknown; endTime?: unknown }, zone: string): Stretch {
  const { startTime, endTime } = request;
  if (typeof startTime !== "number" || typeof endTime !== "number" || !(endTime > startTime)) return WHOLE_DAY;
  const minute = (seconds: number) => {
    const wall = wallTimeIn(seconds * 1000, zone);
    return wall.hour * 60 + wall.minute;
  };
  const start = minute(startTime);
  const end = start + Math.round((endTime - startTime) / 60);
  return { start, end };
}
