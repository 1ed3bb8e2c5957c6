// Local-storage keys shared by several parts of the page, and small helpers
// that never throw (storage can be unavailable or hold text that is not JSON).
import { z } from "../zod";
import { describeIssues } from "../bridge/issues";

export const KEYS = {
  authData: "authData",
  token: "token",
  tokenExpiresAt: "tokenExpiresAt",
  userSettings: "userSettings",
  currentlyTrackingState: "currentlyTrackingState",
  breakStartTime: "breakStartTime",
  sidebarState: "sidebarState",
  lastRoute: "lastRoute",
  fpStep: "fpStep",
  fpEmail: "fpEmail",
  fpOtpSentAt: "fpOtpSentAt",
  theme: "velkorin-theme",
  lastTrackedOnPrefix: "lastTrackedOn_",
  notifyWhenTrackingStartsPrefix: "notifyWhenTrackingStarts_",
  autoStartTrackingPrefix: "autoStartTracking_",
  launchAtSigninPrefix: "launchAtSignin_",
  recentSessionsPrefix: "recentSessions_",
  countdownSecs: "countdown-secs",
  reminderSettings: "timeTrackReminderSettings",
} as const;

export const STORE_FILE = "store.dat";

export function readText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** A field of a stored record that reads as missing when it holds something of another type. */
export const lenient = <T extends z.ZodMiniType>(type: T) => z.catch(z.optional(type), undefined);

/** Parses stored JSON text and checks it against `schema`; throws when it is not JSON or does not match. */
export function parseStored<S extends z.ZodMiniType>(text: string, schema: S): z.infer<S> {
  const result = schema.safeParse(JSON.parse(text));
  if (!result.success) throw new Error(describeIssues(result.error));
  return result.data;
}

/** A stored JSON value of the shape `schema` takes; a missing key gives null, a bad one is logged and gives null. */
export function readJson<S extends z.ZodMiniType>(
  key: string,
  schema: S,
  failureLine = `⚠️ Failed to parse ${key} from localStorage`,
): z.infer<S> | null {
  const text = readText(key);
  if (text === null) return null;
  try {
    return parseStored(text, schema);
  } catch (error) {
    console.warn(failureLine, error instanceof Error ? error.message : error);
    return null;
  }
}

/** Reads a decimal integer such as a time stamp in milliseconds. */
export function readInteger(key: string): number | null {
  const text = readText(key);
  return text !== null && /^-?\d+$/.test(text.trim()) ? Number(text) : null;
}

export function writeText(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch (error) {
    console.error(`❌ Failed to write ${key} to localStorage`, error);
  }
}

export function removeKeys(...keys: string[]): void {
  for (const key of keys) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Nothing stored means nothing to remove.
    }
  }
}
