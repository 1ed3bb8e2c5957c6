// Replies of the program's commands as the page reads them (snake_case keys,
// camelCase only inside the user profile), checked where they arrive.
import { z } from "../zod";

export const userProfileSchema = z.object({
  userId: z.number(),
  employeeId: z.optional(z.number()),
  fullName: z.string(),
  email: z.string(),
  userTimezone: z.nullish(z.string()),
  accessLevel: z.string(),
  organisation: z.string(),
  organisationId: z.number(),
  organisationSettings: z.optional(z.unknown()),
  videoRecordingSettings: z.optional(z.unknown()),
});
export type UserProfile = z.infer<typeof userProfileSchema>;

export const loginResponseSchema = z.object({
  success: z.boolean(),
  mode: z.enum(["online", "offline"]),
  user: z.nullish(userProfileSchema),
  access_token: z.string(),
  refresh_token: z.string(),
  expires_in: z.number(),
  message: z.nullish(z.string()),
});
export type LoginResponse = z.infer<typeof loginResponseSchema>;

export const networkStatusSchema = z.object({
  is_online: z.boolean(),
  api_reachable: z.boolean(),
  response_time_ms: z.nullish(z.number()),
  error: z.nullish(z.string()),
});

export const updateCheckResultSchema = z.object({
  available: z.boolean(),
  latest_version: z.nullish(z.string()),
  release_notes: z.nullish(z.string()),
});
export type UpdateCheckResult = z.infer<typeof updateCheckResultSchema>;

/** Payload of "update-download-progress"; the page shows only the percentage (null for an announced size of 0). */
export const downloadProgressSchema = z.object({ percentage: z.nullable(z.number()) });

/**
 * `get_break_status`: whether a break is open, and which one (its start in
 * Unix seconds), with the seconds it has lasted so far in real time.
 */
export const breakStatusSchema = z.object({
  on_break: z.boolean(),
  break_type: z.optional(z.string()),
  start_time: z.optional(z.number()),
  intended_duration_seconds: z.optional(z.number()),
  elapsed_seconds: z.optional(z.number()),
});

/** Text replies: version, token report, a cached response body (null when none). */
export const textReply = z.string();
export const cachedBodyReply = z.nullable(z.string());
export const flagReply = z.boolean();
export const secondsReply = z.number();

/**
 * `get_tracking_status`: the tracking flags, and the milliseconds tracked and
 * spent on the open break since the day's counters were last set, which they
 * do not hold yet.
 */
export const trackingStatusSchema = z.object({
  active: z.boolean(),
  paused: z.boolean(),
  unsaved_work_ms: z.optional(z.number()),
  unsaved_break_ms: z.optional(z.number()),
});

/** `get_project`, `get_task`: the selection the program stamps on what it records; null when none. */
export const selectionSchema = z.nullable(z.object({ id: z.number(), name: z.string() }));

/** `start_break_tracking`: the break's start in Unix seconds. */
export const breakStartSchema = z.object({ start_time: z.number() });

/** `end_break_tracking`: the break's type and its measured length in seconds. */
export const breakEndSchema = z.object({ break_type: z.string(), duration: z.number() });

/**
 * `service_request`: the service's reply as the program read it (header names
 * in lower case), or word that a success reply went past the page's bound.
 */
export const serviceReplySchema = z.union([
  z.object({ tooLarge: z.literal(true) }),
  z.object({ status: z.number(), headers: z.record(z.string(), z.string()), body: z.string() }),
]);
