import { describe, expect, it } from "vitest";
import { relativeTime, targetText, timeSpentText, truncate } from "./format";

describe("tracking texts", () => {
  it.each([
    [0, "/ 0m"],
    [5400, "/ 1h 30m"],
    [7200, "/ 2h"],
    [2700, "/ 45m"],
  ])("a daily target of %i s reads %s", (seconds, text) => expect(targetText(seconds)).toBe(text));

  const now = Date.UTC(2026, 5, 1, 12);
  const ago = (seconds: number) => relativeTime(now - seconds * 1000, now);
  it.each([
    [59, "JUST NOW"],
    [60, "1M AGO"],
    [59 * 60 + 59, "59M AGO"],
    [3600, "1H AGO"],
    [86_399, "23H AGO"],
    [86_400 * 1.5, "1D AGO"],
    [86_400 * 6, "6D AGO"],
    [86_400 * 8, "1W AGO"],
    [86_400 * 27, "3W AGO"],
    [86_400 * 29, "1M AGO"],
    [86_400 * 65, "2M AGO"],
  ])("%i s ago reads %s", (seconds, text) => expect(ago(seconds)).toBe(text));

  it("writes time spent and cuts long names", () => {
    expect([90, 120, 5, 0, undefined].map(timeSpentText)).toEqual(["1h 30m", "2h", "5m", "", ""]);
    const name = "x".repeat(36);
    expect(truncate(name, 35, 30)).toBe(`${"x".repeat(30)}...`);
    expect(truncate(name, 35)).toBe(`${"x".repeat(35)}...`);
    expect(truncate("short", 35)).toBe("short");
  });
});
