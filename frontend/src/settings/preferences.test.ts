import { describe, expect, it } from "vitest";
import { DEFAULT_REMINDER, formatTime, loadReminder, readIdleMinutes, REMINDER_KEY, stepTime } from "./preferences";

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

  it("reminds Monday to Friday by default", () => {
    expect(DEFAULT_REMINDER.days).toEqual(["1", "2", "3", "4", "5"]);
  });

  it.each([
    ["5", { minutes: 5 }],
    ["1", { minutes: 1 }],
    ["60", { minutes: 60 }],
    ["0", { problem: "Enter at least 1 minute." }],
    ["-5", { problem: "Enter at least 1 minute." }],
    ["", { problem: "Enter a number of minutes." }],
    ["  ", { problem: "Enter a number of minutes." }],
    ["2.5", { problem: "Enter whole minutes." }],
    ["61", { problem: "Enter at most 60 minutes." }],
  ])("the reminder field %j reads %j", (text, read) => {
    expect(readIdleMinutes(text)).toEqual(read);
  });

  it("takes a stored reminder below a minute for the default", () => {
    localStorage.setItem(REMINDER_KEY, JSON.stringify({ enabled: true, days: ["1"], idleMins: 0 }));
    expect(loadReminder([]).idleMins).toBe(5);
  });
});
