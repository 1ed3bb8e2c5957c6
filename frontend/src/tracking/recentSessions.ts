// The last tasks a user tracked, newest first, kept per user.
import { z } from "../zod";
import type { TrackingStatus } from "../state/atoms";
import { KEYS, readJson, writeText } from "../state/storage";

export const recentSessionSchema = z.object({
  id: z.number(),
  taskName: z.string(),
  projectName: z.string(),
  taskId: z.nullable(z.number()),
  projectId: z.nullable(z.number()),
  workedOn: z.number(),
});
export type RecentSession = z.infer<typeof recentSessionSchema>;

const MAX_SESSIONS = 10;

export function readRecentSessions(userId: string): RecentSession[] {
  if (!userId) return [];
  return readJson(KEYS.recentSessionsPrefix + userId, z.array(recentSessionSchema)) ?? [];
}

/**
 * Puts a tracked task first; the list keeps ten entries. `lastStop` (the
 * last stop, however it came) ends the run of the entry it follows, so each
 * entry keeps the end of its last run. Answers the list now stored.
 */
export function addRecentSession(
  userId: string,
  task: { taskName: string; projectName: string; taskId?: number | null; projectId?: number | null },
  now = Date.now(),
  lastStop: number | null = null,
): RecentSession[] {
  const list = readRecentSessions(userId).map((session, i) => {
    const end = lastStop === null ? null : Math.floor(lastStop / 1000);
    return i === 0 && end !== null && end > session.workedOn && end <= Math.floor(now / 1000) ? { ...session, workedOn: end } : session;
  });
  if (!userId) return list;
  // The same task again moves no entry but refreshes its time, so the list says when it was last tracked.
  const again = list[0]?.taskName === task.taskName && list[0]?.projectName === task.projectName;
  const entry: RecentSession = {
    id: now,
    taskName: task.taskName,
    projectName: task.projectName,
    taskId: task.taskId ?? null,
    projectId: task.projectId ?? null,
    workedOn: Math.floor(now / 1000),
  };
  const next = [entry, ...(again ? list.slice(1) : list)].slice(0, MAX_SESSIONS);
  writeText(KEYS.recentSessionsPrefix + userId, JSON.stringify(next));
  window.dispatchEvent(new CustomEvent(RECENT_SESSIONS_CHANGED));
  return next;
}

/**
 * When a listed task was last worked on, by the one rule the status line
 * uses too: the end of its last run. The newest entry is the task of the
 * latest run, whose end is the last stop (however it stopped); while that run
 * is open it is being worked on now (null). Older entries keep the end of
 * their last run (see addRecentSession).
 */
export function lastWorkedOn(session: RecentSession, newest: boolean, status: TrackingStatus, lastTrackedOn: number | null): number | null {
  const recorded = session.workedOn * 1000;
  if (!newest) return recorded;
  if (status !== "notTracking") return null;
  return lastTrackedOn !== null && lastTrackedOn > recorded ? lastTrackedOn : recorded;
}

/** Fired on the window when a session was recorded, so lists on screen can reload. */
export const RECENT_SESSIONS_CHANGED = "velkorin:recent-sessions";

/** A per-user switch stored as JSON true or false; anything else reads as false. */
export function readUserFlag(prefix: string, userId: string): boolean {
  return userId !== "" && readJson(prefix + userId, z.boolean()) === true;
}
