import { describe, expect, it } from "vitest";
import { formatClockText, formatDay, formatDayRange, formatHour, formatInstant, formatInstantRange } from "./dates";

const AT = Date.parse("2026-12-17T21:05:31Z");
// Intl writes a narrow no-break space before AM/PM and thin spaces in ranges.
const plain = (text: string) => text.replace(/[\u202f\u2009]/g, " ");

describe("the date formatter", () => {
  it.each([
    ["date", "UTC", "en-US", "Dec 17, 2026"],
    ["date", "UTC", "en-GB", "17 Dec 2026"],
    ["date", "UTC", "de-DE", "17.12.2026"],
    ["date", "Asia/Kolkata", "en-US", "Dec 18, 2026"],
    ["date", "GMT+5:30", "en-US", "Dec 18, 2026"],
    ["date", "GMT-4", "en-GB", "17 Dec 2026"],
    ["time", "GMT+5:30", "en-US", "2:35 AM"],
    // A 12-hour clock in every locale, as the rest of the screens write times.
    ["time", "America/New_York", "en-GB", "4:05 pm"],
    ["time", "UTC", "de-DE", "9:05 PM"],
    ["time", "UTC", "fr-FR", "9:05 PM"],
    ["timeSeconds", "UTC", "en-US", "9:05:31 PM"],
    ["dateTime", "UTC", "en-US", "Dec 17, 2026, 9:05 PM"],
    // A date with a time writes each as it reads alone.
    ["dateTime", "UTC", "en-GB", "17 Dec 2026, 9:05 pm"],
    ["dateTime", "UTC", "de-DE", "17.12.2026, 9:05 PM"],
    ["longDate", "UTC", "en-US", "December 17, 2026"],
    ["monthDay", "UTC", "en-US", "Dec 17"],
    ["weekday", "UTC", "en-US", "Thu"],
  ] as const)("%s in %s for %s reads %j", (style, zone, locale, text) => {
    expect(plain(formatInstant(AT, style, zone, locale))).toBe(text);
  });

  it.each([
    ["2026-12-14", "date", "en-US", "Dec 14, 2026"],
    ["2026-12-14", "weekday", "en-US", "Mon"],
    ["2026-12-14", "weekdayDate", "en-US", "Mon, Dec 14, 2026"],
    ["2026-12-14", "date", "en-GB", "14 Dec 2026"],
    ["2026-12-14", "longDate", "fr-FR", "14 décembre 2026"],
    ["14/12/2026", "date", "en-US", "14/12/2026"],
  ] as const)("the calendar day %s as %s for %s reads %j", (day, style, locale, text) => {
    expect(formatDay(day, style, locale)).toBe(text);
  });

  it("writes whole hours and clock texts the locale's way", () => {
    expect(plain(formatHour(14, "en-US"))).toBe("2 PM");
    expect(plain(formatHour(14, "en-GB"))).toBe("2 pm");
    expect(plain(formatHour(0, "en-US"))).toBe("12 AM");
    expect(plain(formatClockText("9:05", "en-US") ?? "")).toBe("9:05 AM");
    expect(plain(formatClockText("21:05:09", "de-DE") ?? "")).toBe("9:05:09 PM");
    expect(formatClockText("25:00", "en-US")).toBeNull();
  });

  it("writes ranges the locale's way", () => {
    expect(plain(formatDayRange("2026-12-11", "2026-12-17", "en-US"))).toBe("Dec 11 – 17, 2026");
    expect(plain(formatDayRange("2026-12-17", "2026-12-17", "en-GB"))).toBe("17 Dec 2026");
    expect(plain(formatInstantRange(AT - 5 * 60_000, AT + 54 * 60_000, "time", "UTC", "en-US"))).toBe("9:00 – 9:59 PM");
  });
});
