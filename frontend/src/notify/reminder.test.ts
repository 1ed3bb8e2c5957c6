import { describe, expect, it } from "vitest";
import type { TrackingStatus } from "../state/atoms";
import { reminderDue, type ReminderSettings } from "./useTimeTrackReminder";

const MONDAY: ReminderSettings = { enabled: true, days: ["1"], from: "09:00", to: "18:00", idleMins: 5 };
const at = (day: number, hour: number, minute: number) => new Date(2026, 5, day, hour, minute); // June 1st 2026 is a Monday
const NOT_STARTED = "You haven't started tracking yet during your 09:00–18:00 window.";

describe("time-track reminder", () => {
  it("reminds five minutes into the window, then every five minutes", () => {
    const steps: [Date, string | null][] = [
      [at(1, 9, 4), null],
      [at(1, 9, 5), NOT_STARTED],
      [at(1, 9, 9), null],
      [at(1, 9, 10), NOT_STARTED],
    ];
    let last = 0;
    for (const [now, body] of steps) {
      const due = reminderDue(MONDAY, "notTracking", last, now);
      expect(due.body).toBe(body);
      last = due.last;
    }
  });

  it.each([
    ["a Sunday without 0 in the days", MONDAY, "notTracking", at(7, 10, 0), null],
    ["a Sunday with 0 in the days", { ...MONDAY, days: ["0"] }, "notTracking", at(7, 10, 0), NOT_STARTED],
    ["a paused timer", MONDAY, "paused", at(1, 10, 0), "Your timer is paused. Resume tracking to meet your targets."],
    ["a break", MONDAY, "break", at(1, 10, 0), NOT_STARTED],
    ["running tracking", MONDAY, "started", at(1, 10, 0), null],
    ["a window that ends before it starts", { ...MONDAY, from: "18:00", to: "09:00" }, "notTracking", at(1, 12, 0), null],
    ["reminders switched off", { ...MONDAY, enabled: false }, "notTracking", at(1, 10, 0), null],
  ] satisfies [string, ReminderSettings, TrackingStatus, Date, string | null][])("%s", (_what, settings, status, now, body) => {
    expect(reminderDue(settings, status, 0, now).body).toBe(body);
  });

  it("starts over when tracking runs, so a stop at 10:00 reminds at once", () => {
    const running = reminderDue(MONDAY, "started", at(1, 9, 55).getTime(), at(1, 9, 58));
    expect(running.last).toBe(0);
    expect(reminderDue(MONDAY, "notTracking", running.last, at(1, 10, 0)).body).toBe(NOT_STARTED);
  });
});
