// The rules of a time-adjustment request: its starting times, the limits a
// chosen stretch must keep, and the body sent to the service.
import { formatIsoTime } from "../format/dates";
import { parseInstant, wallClockToUnix, wallTimeIn } from "../insights/zonedTime";
import type { ActivityLog } from "./timeline";

export type ManualTimeSetting = "BELOW_15_MIN" | "BETWEEN_15_30_MIN" | "ABOVE_30_MIN";

export interface AssignedProject {
  projectName: string;
  projectId: number | string;
  tasks?: { taskName: string; taskId: number | string }[];
}

/** Minutes since midnight. */
export type Minutes = number;

const DAY = 24 * 60;

/** The log's start or end as minutes of the day in the zone, else from its clock text; 0 when unreadable. */
export function originalMinutes(iso: string | undefined, clock: string | undefined, zone: string): Minutes {
  const ms = parseInstant(iso);
  if (ms !== null) {
    const wall = wallTimeIn(ms, zone);
    return wall.hour * 60 + wall.minute;
  }
  const [h, m] = (clock ?? "").split(":").map(Number);
  return (Number.isFinite(h) ? h : 0) * 60 + (Number.isFinite(m) ? m : 0);
}

export function limitOf(limit: number): number | null {
  return limit > 0 ? limit : null;
}

/** The end the form opens with: the original end, held to what the setting allows. */
export function initialEnd(start: Minutes, end: Minutes, limit: number, setting: string): Minutes {
  if (limitOf(limit) === null) return end;
  const original = end - start;
  let length: number;
  if (setting === "ABOVE_30_MIN") length = Math.max(original, 30);
  else if (setting === "BETWEEN_15_30_MIN") length = Math.min(Math.max(original, 15), 30);
  else length = Math.min(original, 15);
  return (((start + length) % DAY) + DAY) % DAY;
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
): string | null {
  const minutes = choice.end - choice.start;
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

/** A log's start or end in the zone and the user's locale, else its clock text. */
export function logClock(iso: string | undefined, clock: string | undefined, zone: string): string {
  return formatIsoTime(iso, zone) ?? clock ?? "-";
}
