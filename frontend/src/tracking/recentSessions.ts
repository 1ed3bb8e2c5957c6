// The last tasks a user tracked, newest first, kept per user.
import { z } from "../zod";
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
 * Puts a tracked task first. The same task as the newest entry changes
 * nothing; the list keeps ten entries. Answers the list now stored.
 */
export function addRecentSession(
  userId: string,
  task: { taskName: string; projectName: string; taskId?: number | null; projectId?: number | null },
  now = Date.now(),
): RecentSession[] {
  const list = readRecentSessions(userId);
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

/** Fired on the window when a session was recorded, so lists on screen can reload. */
export const RECENT_SESSIONS_CHANGED = "velkorin:recent-sessions";

/** A per-user switch stored as JSON true or false; anything else reads as false. */
export function readUserFlag(prefix: string, userId: string): boolean {
  return userId !== "" && readJson(prefix + userId, z.boolean()) === true;
}
