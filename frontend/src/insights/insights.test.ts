import { describe, expect, it } from "vitest";
import { addDays } from "../time/zonedTime";
import { formatDuration, formatDurationHuman } from "./duration";
import { periodOf, periodText, websitesPeriodText } from "./periods";
import { dailySeries, dayWindows, durationTicks } from "./trends";

describe("durations", () => {
  it.each([
    [0, true, "0s"],
    [59.9, true, "59s"],
    [60, true, "1m"],
    [3600, true, "1h"],
    [3661, true, "1h 1m 1s"],
    [60, false, "0h 1m 0s"],
    [1e12, true, "277777777h 46m 40s"],
    [Number.NaN, true, "0s"],
    [-5, true, "0s"],
  ])("formatDuration(%s, compact %s) is %s", (seconds, compact, text) => {
    expect(formatDuration(seconds, compact)).toBe(text);
  });

  it.each([
    [undefined, "0s"],
    ["90", "1m 30s"],
    [59.7, "59s"],
    ["n/a", "n/a"],
    [7200, "2h"],
    // One total reads the same on every panel: never rounded to "39h 12m" beside "39h 11m 58s".
    [141118, "39h 11m 58s"],
    [5430, "1h 30m 30s"],
    [{}, "0s"],
  ])("formatDurationHuman(%j) is %s", (value, text) => {
    expect(formatDurationHuman(value)).toBe(text);
  });
});

describe("periods", () => {
  const now = "2025-03-07";
  it.each([
    ["day", "2025-03-07", "2025-03-07"],
    ["week", "2025-03-01", "2025-03-07"],
    ["month", "2025-02-04", "2025-03-07"],
  ] as const)("%s asks for %s to %s", (key, startDate, endDate) => {
    expect(periodOf(key, now)).toEqual({ startDate, endDate });
  });

  it("a custom range needs both days", () => {
    expect(periodOf("custom", now, { start: new Date(2025, 2, 1) })).toBeNull();
    expect(periodOf("custom", now, { start: new Date(2025, 2, 1), end: new Date(2025, 2, 5) })).toEqual({
      startDate: "2025-03-01",
      endDate: "2025-03-05",
    });
  });

  it("moves calendar days across a change of clocks and of year", () => {
    expect(addDays("2025-03-30", 1)).toBe("2025-03-31");
    expect(addDays("2025-01-03", -6)).toBe("2024-12-28");
  });

  it("names the period", () => {
    const plain = (text: string) => text.replace(/\u2009/g, " ");
    expect(plain(periodText("week", "2025-03-01", "2025-03-07"))).toBe("Week (Mar 1 – 7, 2025)");
    expect(plain(periodText("month", "2024-12-20", "2025-01-20"))).toBe("Month (Dec 20, 2024 – Jan 20, 2025)");
    expect(periodText("day", "2025-03-07", "2025-03-07")).toBe("Day (Mar 7, 2025)");
    expect(plain(websitesPeriodText("custom", "2025-03-01", "2025-03-05"))).toBe("Custom (Mar 1 – 5, 2025)");
  });

  // The fault this guards against: the websites panel named the same day of the month before as the
  // month's first, a day after the first day the request asked for and the other panels named.
  it.each([
    ["day", "2026-12-25", "Day (Dec 25, 2026)", "Today (Dec 25, 2026)"],
    ["week", "2026-12-25", "Week (Dec 19 – 25, 2026)", "Week (Dec 19 – 25, 2026)"],
    ["month", "2026-12-25", "Month (Nov 24 – Dec 25, 2026)", "Month (Nov 24 – Dec 25, 2026)"],
    ["month", "2025-03-31", "Month (Feb 28 – Mar 31, 2025)", "Month (Feb 28 – Mar 31, 2025)"],
    ["month", "2025-01-10", "Month (Dec 10, 2024 – Jan 10, 2025)", "Month (Dec 10, 2024 – Jan 10, 2025)"],
  ] as const)("every panel names the days a %s request on %s asks for", (key, today, panels, websites) => {
    const plain = (text: string) => text.replace(/\u2009/g, " ");
    const { startDate, endDate } = periodOf(key, today)!;
    expect(plain(periodText(key, startDate, endDate))).toBe(panels);
    expect(plain(websitesPeriodText(key, startDate, endDate))).toBe(websites);
  });
});

describe("duration axis", () => {
  it.each([
    [30_600, [0, 7200, 14400, 21600, 28800, 36000]],
    [3000, [0, 900, 1800, 2700, 3600]],
    [0, [0, 900, 1800, 2700, 3600]],
  ])("a top value of %i seconds gets ticks %j", (max, ticks) => {
    expect(durationTicks(max)).toEqual(ticks);
  });
});

describe("trend buckets", () => {
  it("puts each point in the four-hour window of its hour in the display zone", () => {
    const points = [
      { timeISO: "2025-03-05T03:59:00Z", totalSeconds: 60 },
      { timeISO: "2025-03-05T04:00:00Z", totalSeconds: 120 },
      { timeISO: "2025-03-05T04:30:00Z" },
      { totalSeconds: 999 },
    ];
    expect(dayWindows(points, ["totalSeconds"]).map((w) => w.totalSeconds)).toEqual([60, 120, 0, 0, 0, 0]);
    // In India both are past 9 AM.
    expect(dayWindows(points, ["totalSeconds"], "Asia/Kolkata").map((w) => w.totalSeconds)).toEqual([0, 0, 180, 0, 0, 0]);
  });

  it("gives one point per calendar day, zeros where the reply runs short", () => {
    const series = dailySeries([{ productive: 10 }, { productive: "x" }], ["productive"], "2025-03-29", "2025-04-01");
    expect(series).toEqual([
      { label: "Mar 29", productive: 10 },
      { label: "Mar 30", productive: 0 },
      { label: "Mar 31", productive: 0 },
      { label: "Apr 1", productive: 0 },
    ]);
  });
});
