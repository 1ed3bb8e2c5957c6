// Reminds the user to track time during a chosen daily window, every few
// minutes while nothing is tracked there.
import { useAtomValue } from "jotai";
import { useEffect, useRef } from "react";
import { z } from "../zod";
import { trackingStatusAtom, type TrackingStatus } from "../state/atoms";
import { KEYS, readJson } from "../state/storage";
import { sendNotification } from "./notifications";

const reminderSettingsSchema = z.object({
  enabled: z.catch(z.optional(z.boolean()), undefined),
  days: z.catch(z.optional(z.array(z.string())), undefined),
  from: z.catch(z.optional(z.string()), undefined),
  to: z.catch(z.optional(z.string()), undefined),
  // A stored 0 would remind every minute: anything below 1 falls back to the default.
  idleMins: z.catch(z.optional(z.number().check(z.int(), z.gte(1))), undefined),
});
export type ReminderSettings = z.infer<typeof reminderSettingsSchema>;

const CHECK_MS = 60_000;

/** Today at "HH:MM" local time; a part that is not a number counts as 0. */
function todayAt(text: string, now: Date): number {
  const [hour, minute] = text.split(":").map((part) => Number(part));
  const at = new Date(now);
  at.setHours(Number.isFinite(hour) ? hour : 0, Number.isFinite(minute) ? minute : 0, 0, 0);
  return at.getTime();
}

/**
 * The reminder due now, or null; `last` is the time of the previous one (0:
 * none) and comes back as the new value to keep.
 */
export function reminderDue(
  settings: ReminderSettings | null,
  status: TrackingStatus,
  last: number,
  now = new Date(),
): { last: number; body: string | null } {
  if (!settings?.enabled) return { last, body: null };
  if (!(settings.days ?? []).includes(String(now.getDay()))) return { last, body: null };
  const from = settings.from ?? "09:00";
  const to = settings.to ?? "09:00";
  const start = todayAt(from, now);
  const end = todayAt(to, now);
  const time = now.getTime();
  if (time < start || time > end || status === "started") return { last: 0, body: null };
  const every = (settings.idleMins ?? 5) * 60_000;
  if (time < Math.max(start + every, last + every)) return { last, body: null };
  const body =
    status === "paused"
      ? "Your timer is paused. Resume tracking to meet your targets."
      : `You haven't started tracking yet during your ${from}–${to} window.`;
  return { last: time, body };
}

export function useTimeTrackReminder() {
  const status = useAtomValue(trackingStatusAtom);
  const last = useRef(0);

  useEffect(() => {
    const check = () => {
      const settings = readJson(KEYS.reminderSettings, reminderSettingsSchema);
      const due = reminderDue(settings, status, last.current);
      last.current = due.last;
      if (due.body) sendNotification("⏱️ Time Tracker Reminder", due.body);
    };
    check();
    const id = setInterval(check, CHECK_MS);
    return () => clearInterval(id);
  }, [status]);
}
