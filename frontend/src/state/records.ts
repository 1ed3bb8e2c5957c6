// The user records that move between the sign-in replies, the atoms, local
// storage and the program. None of the stored forms holds a token: the access
// token lives only in memory (see api/accessToken.ts).
import { z } from "../zod";
import type { UserProfile } from "../bridge/replies";
import { completeOrganizationSettings } from "./organizationSettings";
import { lenient } from "./storage";

export interface StoredUser {
  userId: number | string;
  employeeId?: number;
  userName: string;
  userEmail: string;
  userTimezone: string | null;
  organisation: string;
  organisationId: number | null;
  accessLevel: string;
  organisationSettings: unknown;
  videoRecordingSettings?: unknown;
}

/** The "authData" record of local storage: a record without a user id is no record. */
export const authDataSchema = z.object({
  userId: z.union([z.number(), z.string().check(z.minLength(1))]),
  userName: lenient(z.string()),
  userEmail: lenient(z.string()),
  userTimezone: lenient(z.nullable(z.string())),
  organisation: lenient(z.string()),
  organisationId: lenient(z.nullable(z.number())),
  accessLevel: lenient(z.string()),
  organisationSettings: z.optional(z.unknown()),
});
export type AuthData = z.infer<typeof authDataSchema>;

export function storedUserFrom(user: UserProfile): StoredUser {
  return {
    userId: user.userId,
    employeeId: user.employeeId,
    userName: user.fullName,
    userEmail: user.email,
    userTimezone: user.userTimezone ?? null,
    organisation: user.organisation,
    organisationId: user.organisationId,
    accessLevel: user.accessLevel,
    organisationSettings: user.organisationSettings ?? null,
    videoRecordingSettings: user.videoRecordingSettings ?? null,
  };
}

export function authDataFrom(user: StoredUser): AuthData {
  return {
    userId: user.userId,
    userName: user.userName,
    userEmail: user.userEmail,
    userTimezone: user.userTimezone,
    organisation: user.organisation,
    organisationId: user.organisationId,
    accessLevel: user.accessLevel,
    organisationSettings: user.organisationSettings,
  };
}

function isEmpty(value: unknown): boolean {
  return value === undefined || value === null || value === "";
}

/**
 * The snake_case user of `set_login_status` after a sign-in, restore or
 * refresh. Both forms carry the organisation's settings only when they are
 * complete: the program refuses the whole user otherwise.
 */
export function loginStatusUser(user: AuthData | StoredUser, accessToken: string) {
  return {
    id: String(user.userId),
    user_id: Number(user.userId),
    full_name: String(user.userName ?? ""),
    email: String(user.userEmail ?? ""),
    user_timezone: isEmpty(user.userTimezone) ? null : user.userTimezone,
    access_level: String(user.accessLevel || "user"),
    organisation: String(user.organisation ?? ""),
    organisation_id: Number(user.organisationId ?? 0),
    organization_settings: completeOrganizationSettings(user.organisationSettings),
    access_token: accessToken,
  };
}

/** The camelCase user the layout sends to keep the program's signed-in user in step. */
export function reseedUser(user: Partial<StoredUser> & { userId: number | string }) {
  return {
    id: String(user.userId),
    userId: Number(user.userId),
    fullName: user.userName || "",
    email: user.userEmail || "",
    userTimezone: user.userTimezone || null,
    accessLevel: user.accessLevel || "user",
    organisation: user.organisation || "",
    organisationId: user.organisationId || 0,
    organizationSettings: completeOrganizationSettings(user.organisationSettings),
    accessToken: null,
  };
}
