import { describe, expect, it } from "vitest";
import { wallClockToUnix } from "./zonedTime";

const unix = (iso: string) => Date.parse(iso) / 1000;

describe("wall-clock time in a zone", () => {
  it.each([
    ["India, no change of clocks", "2025-03-05", "10:00", "Asia/Kolkata", "2025-03-05T04:30:00Z"],
    ["a saved offset of GMT+5:30", "2025-03-05", "10:00", "GMT+5:30", "2025-03-05T04:30:00Z"],
    ["a saved offset west of UTC", "2025-03-05", "00:30", "GMT-4", "2025-03-05T04:30:00Z"],
    ["New York, a normal day", "2025-03-08", "10:00", "America/New_York", "2025-03-08T15:00:00Z"],
    ["New York, the morning the clocks go forward", "2025-03-09", "10:00", "America/New_York", "2025-03-09T14:00:00Z"],
    ["New York, a time the clocks skip", "2025-03-09", "02:30", "America/New_York", "2025-03-09T07:30:00Z"],
    ["New York, a time the clocks pass twice", "2025-11-02", "01:30", "America/New_York", "2025-11-02T05:30:00Z"],
    ["Berlin, after the clocks went back", "2025-10-26", "03:00", "Europe/Berlin", "2025-10-26T02:00:00Z"],
    ["Lord Howe's half-hour change", "2025-04-06", "01:45", "Australia/Lord_Howe", "2025-04-05T14:45:00Z"],
  ])("%s", (_name, date, time, zone, iso) => {
    expect(wallClockToUnix(date, time, zone)).toBe(unix(iso));
  });

  it("refuses unreadable dates and times", () => {
    expect(wallClockToUnix("05/03/2025", "10:00", "UTC")).toBeNull();
    expect(wallClockToUnix("2025-03-05", "", "UTC")).toBeNull();
  });
});
