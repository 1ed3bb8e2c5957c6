import { describe, expect, it } from "vitest";
import { relativeTime, targetText, timeSpentText, truncate } from "./format";

describe("tracking texts", () => {
  it.each([
    [0, ""],
    [-60, ""],
    [5400, "/ 1h 30m"],
    [7200, "/ 2h"],
    [2700, "/ 45m"],
  ])("a daily target of %i s reads %s", (seconds, text) => expect(targetText(seconds)).toBe(text));

  const now = Date.UTC(2026, 5, 1, 12);
  const ago = (seconds: number) => relativeTime(now - seconds * 1000, now);
  it.each([
    [59, "just now"],
    [60, "1m ago"],
    [59 * 60 + 59, "59m ago"],
    [3600, "1h ago"],
    [86_399, "23h ago"],
    [86_400 * 1.5, "1d ago"],
    [86_400 * 6, "6d ago"],
    [86_400 * 8, "1w ago"],
    [86_400 * 27, "3w ago"],
    [86_400 * 29, "1mo ago"],
    [86_400 * 65, "2mo ago"],
  ])("%i s ago reads %s", (seconds, text) => expect(ago(seconds)).toBe(text));

  it("writes time spent and cuts long names", () => {
    expect([90, 120, 5, 0, undefined].map(timeSpentText)).toEqual(["1h 30m", "2h", "5m", "", ""]);
    const name = "x".repeat(36);
    expect(truncate(name, 35, 30)).toBe(`${"x".repeat(30)}...`);
    expect(truncate(name, 35)).toBe(`${"x".repeat(35)}...`);
    expect(truncate("short", 35)).toBe("short");
  });
});
