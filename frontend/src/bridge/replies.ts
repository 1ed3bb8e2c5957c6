// Replies of the program's commands as the page reads them (snake_case keys,
// camelCase only inside the user profile), checked where they arrive.
import { z } from "zod";

export const userProfileSchema = z.object({
  userId: z.number(),
  employeeId: z.number().optional(),
  fullName: z.string(),
  email: z.string(),
  userTimezone: z.string().nullish(),
  accessLevel: z.string(),
  organisation: z.string(),
  organisationId: z.number(),
  organisationSettings: z.unknown().optional(),
  videoRecordingSettings: z.unknown().optional(),
});
export type UserProfile = z.infer<typeof userProfileSchema>;

export const loginResponseSchema = z.object({
  success: z.boolean(),
  mode: z.enum(["online", "offline"]),
  user: userProfileSchema.nullish(),
  access_token: z.string(),
  refresh_token: z.string(),
  expires_in: z.number(),
  message: z.string().nullish(),
});
export type LoginResponse = z.infer<typeof loginResponseSchema>;

export const networkStatusSchema = z.object({
  is_online: z.boolean(),
  api_reachable: z.boolean(),
  response_time_ms: z.number().nullish(),
  error: z.string().nullish(),
});
export type NetworkStatus = z.infer<typeof networkStatusSchema>;

export const updateCheckResultSchema = z.object({
  available: z.boolean(),
  latest_version: z.string().nullish(),
  release_notes: z.string().nullish(),
});
export type UpdateCheckResult = z.infer<typeof updateCheckResultSchema>;

/** Payload of "update-download-progress"; the page shows only the percentage (null for an announced size of 0). */
export const downloadProgressSchema = z.object({ percentage: z.number().nullable() });

/** Only the flag the page reads; an open break's details are not used. */
export const breakStatusSchema = z.object({ on_break: z.boolean() });

/** Text replies: version, token report, a cached response body (null when none). */
export const textReply = z.string();
export const cachedBodyReply = z.string().nullable();
export const flagReply = z.boolean();
export const secondsReply = z.number();

/** The tracking flags the page reads of `get_tracking_status`. */
export const trackingStatusSchema = z.object({ active: z.boolean(), paused: z.boolean() });

/** `start_break_tracking`: the break's start in Unix seconds. */
export const breakStartSchema = z.object({ start_time: z.number() });

/** `end_break_tracking`: the break's type and its measured length in seconds. */
export const breakEndSchema = z.object({ break_type: z.string(), duration: z.number() });
