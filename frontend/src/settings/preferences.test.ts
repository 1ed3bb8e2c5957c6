import { describe, expect, it } from "vitest";
import { DEFAULT_REMINDER, formatTime, loadReminder, REMINDER_KEY, stepTime } from "./preferences";

describe("reminder record", () => {
  it("steps times by a quarter hour around midnight", () => {
    expect(formatTime(stepTime({ hour: 23, minute: 50 }, 15))).toBe("00:05");
    expect(formatTime(stepTime({ hour: 0, minute: 5 }, -15))).toBe("23:50");
  });

  it("drops the weekly off days and falls back to the defaults for what it cannot read", () => {
    localStorage.setItem(REMINDER_KEY, JSON.stringify({ enabled: true, days: ["0", "3", "6"], from: "8:x", idleMins: "10" }));
    expect(loadReminder(["6", "0"])).toEqual({
      enabled: true,
      days: ["3"],
      from: { hour: 8, minute: 0 },
      to: DEFAULT_REMINDER.to,
      idleMins: 5,
    });
    localStorage.setItem(REMINDER_KEY, "{not json");
    expect(loadReminder([])).toEqual(DEFAULT_REMINDER);
  });
});
