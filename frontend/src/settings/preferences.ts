// The user's own switches for this computer, kept per user in local storage,
// and the time-track reminder's record.
import { z } from "../zod";
import { readText, writeText } from "../state/storage";

export const FLAG_PREFIXES = {
  launchAtSignin: "launchAtSignin_",
  autoStartTracking: "autoStartTracking_",
  notifyWhenTrackingStarts: "notifyWhenTrackingStarts_",
} as const;

export const REMINDER_KEY = "timeTrackReminderSettings";

export function readFlag(prefix: string, userId: string): boolean {
  try {
    return JSON.parse(readText(prefix + userId) ?? "false") === true;
  } catch {
    return false;
  }
}

export function writeFlag(prefix: string, userId: string, value: boolean): void {
  writeText(prefix + userId, JSON.stringify(value));
}

/** The organisation's day names as the reminder numbers them ("0" is Sunday). */
export const DAY_NUMBERS: Record<string, string> = {
  SUNDAY: "0",
  MONDAY: "1",
  TUESDAY: "2",
  WEDNESDAY: "3",
  THURSDAY: "4",
  FRIDAY: "5",
  SATURDAY: "6",
};

export interface Time {
  hour: number;
  minute: number;
}

/**
 * "If I haven't tracked time in": whole minutes, at least 1 (0 or an empty
 * field would remind every minute) and at most an hour.
 */
export const idleMinutesSchema = z
  .number({ error: "Enter a number of minutes." })
  .check(z.int("Enter whole minutes."), z.gte(1, "Enter at least 1 minute."), z.lte(60, "Enter at most 60 minutes."));

/** The minutes of the reminder field's text, or the problem to show. */
export function readIdleMinutes(text: string): { minutes: number } | { problem: string } {
  const parsed = idleMinutesSchema.safeParse(text.trim() === "" ? undefined : Number(text));
  return parsed.success ? { minutes: parsed.data } : { problem: parsed.error.issues[0]?.message ?? "Enter at least 1 minute." };
}

export interface ReminderForm {
  enabled: boolean;
  days: string[];
  from: Time;
  to: Time;
  idleMins: number;
}

export const DEFAULT_REMINDER: ReminderForm = {
  enabled: false,
  // Monday to Friday.
  days: ["1", "2", "3", "4", "5"],
  from: { hour: 9, minute: 0 },
  to: { hour: 18, minute: 0 },
  idleMins: 5,
};

/** "HH:MM" split at ":"; a part that is not a number counts as 0. */
export function parseTime(text: unknown): Time {
  const [hour, minute] = (typeof text === "string" ? text : "").split(":").map((part) => Number.parseInt(part, 10));
  return { hour: Number.isFinite(hour) ? hour : 0, minute: Number.isFinite(minute) ? minute : 0 };
}

export function formatTime({ hour, minute }: Time): string {
  return `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}`;
}

/** The time moved by `minutes`, wrapping around midnight. */
export function stepTime(time: Time, minutes: number): Time {
  const total = (((time.hour * 60 + time.minute + minutes) % 1440) + 1440) % 1440;
  return { hour: Math.floor(total / 60), minute: total % 60 };
}

/** The stored reminder without the weekly off days; the defaults when none is stored or it cannot be read. */
export function loadReminder(offDays: string[]): ReminderForm {
  const text = readText(REMINDER_KEY);
  let stored: Record<string, unknown> | null = null;
  try {
    const parsed: unknown = text === null ? null : JSON.parse(text);
    if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) stored = parsed as Record<string, unknown>;
  } catch {
    stored = null;
  }
  const base = stored ?? {};
  const days = Array.isArray(base.days) ? base.days.map(String) : DEFAULT_REMINDER.days;
  return {
    enabled: stored ? Boolean(base.enabled) : DEFAULT_REMINDER.enabled,
    days: days.filter((day) => !offDays.includes(day)),
    from: "from" in base ? parseTime(base.from) : DEFAULT_REMINDER.from,
    to: "to" in base ? parseTime(base.to) : DEFAULT_REMINDER.to,
    idleMins: z.catch(idleMinutesSchema, DEFAULT_REMINDER.idleMins).parse(base.idleMins),
  };
}

export function saveReminder(form: ReminderForm): void {
  writeText(
    REMINDER_KEY,
    JSON.stringify({
      enabled: form.enabled,
      days: form.days,
      from: formatTime(form.from),
      to: formatTime(form.to),
      idleMins: form.idleMins,
    }),
  );
}
