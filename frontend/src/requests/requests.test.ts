import { describe, expect, it } from "vitest";
import { dateBounds, leaveBody, leaveProblem, stepOffHours, type LeaveForm } from "./leave";
import { hoursText, requestRows, sortRows, typeLabel } from "./requestRows";
import { dateInZone } from "../time/zonedTime";

const utc = (y: number, m: number, d: number, h = 0, min = 0) => Date.UTC(y, m - 1, d, h, min) / 1000;
// Intl writes a narrow no-break space before AM and PM.
const plain = (row: object): Record<string, unknown> =>
  Object.fromEntries(Object.entries(row).map(([k, v]) => [k, typeof v === "string" ? v.replace(/\u202f/g, " ") : v]));
const ZONE = "GMT+5:30";

describe("request rows", () => {
  it("builds the rows, active first, and shows unreadable values as -", () => {
    const rows = requestRows(
      {
      activeRequests: [
        {
          requestedOn: utc(2025, 3, 5, 3, 35),
          requestType: "manual",
          startTime: utc(2025, 3, 4, 7, 30),
          endTime: utc(2025, 3, 4, 9, 0),
          requestedForHours: 1.5,
          // A day is sent as its midnight in UTC, and is that day in any zone.
          requestedForDate: utc(2025, 3, 4),
          remark: "Client call",
          approvalStatus: "pending",
        },
      ],
      pastRequests: [{ requestedOn: "soon", requestType: "half_day", requestedForHours: 4, approvalStatus: "approved" }, null],
      },
      ZONE,
    );
    expect(plain(rows[0])).toMatchObject({
      requestedOn: "Mar 5, 2025, 9:05 AM",
      requestType: "Manual Time",
      range: "1:00 PM – 2:30 PM",
      duration: "1h 30m",
      requestedFor: "Mar 4, 2025",
      approvalStatus: "Pending",
    });
    expect(rows[1]).toMatchObject({ requestedOn: "-", requestedFor: "-", requestType: "Half Day", halfDayHours: "4h", approvalStatus: "Approved" });
    expect(rows[2]).toMatchObject({ requestedOn: "-", requestType: "-", approvalStatus: "-" });
    expect(requestRows(undefined, ZONE)).toEqual([]);
    expect(requestRows({ activeRequests: [{ requestedForDate: utc(2025, 3, 4) }] }, "America/Los_Angeles")[0].requestedFor).toBe("Mar 4, 2025");
  });

  it.each([
    ["manual", "Manual Time"],
    ["SICK_LEAVE", "Sick Leave"],
    ["work_from_home", "Work From Home"],
    [undefined, "-"],
  ])("type %j reads %s", (type, label) => {
    expect(typeLabel(type)).toBe(label);
  });

  it.each([
    // As every other duration of the screens reads.
    [1.5, "1h 30m"],
    [4, "4h"],
    [0.2, "12m"],
    [0.01, "1m"],
    [undefined, "0s"],
  ])("%j hours read %s", (hours, text) => {
    expect(hoursText(hours)).toBe(text);
  });

  it("sorts by the instant requested, not by its text", () => {
    const rows = requestRows(
      { activeRequests: [{ requestedOn: utc(2025, 3, 5, 10) }, { requestedOn: utc(2025, 3, 5, 9) }, { requestedOn: utc(2025, 3, 4, 23) }] },
      "UTC",
    );
    const order = (ascending: boolean) => sortRows(rows, { field: "requestedOn", ascending }).map((r) => plain(r).requestedOn);
    expect(order(true)).toEqual(["Mar 4, 2025, 11:00 PM", "Mar 5, 2025, 9:00 AM", "Mar 5, 2025, 10:00 AM"]);
    expect(order(false)).toEqual(["Mar 5, 2025, 10:00 AM", "Mar 5, 2025, 9:00 AM", "Mar 4, 2025, 11:00 PM"]);
  });
});

describe("leave request", () => {
  const now = "2025-03-05";
  const form: LeaveForm = { type: "Day Leave", date: "2025-03-06", startTime: "13:00", offHoursSeconds: 0, remark: "" };

  it.each([
    [{}, null, null],
    [{ remark: "x".repeat(250) }, null, null],
    [{ remark: "x".repeat(251) }, "remark", "Remarks cannot exceed 250 characters."],
    [{ date: "" }, "date", "Please select a valid date."],
    [{ date: "2025-03-04" }, "date", "Selected date cannot be in the past."],
    [{ date: "2025-03-04", type: "Sick Leave" }, null, null],
    [{ type: "Half Day", offHoursSeconds: 900, startTime: "" }, "startTime", "Please select a valid start time."],
    [{ type: "Half Day", offHoursSeconds: 0 }, "offHours", "Off hours must be at least 15 minutes."],
  ] as const)("%j gives %s: %j", (change, field, text) => {
    expect(leaveProblem({ ...form, ...change }, now)).toEqual(field === null ? null : { field, text });
  });

  it("steps the off hours within half the daily target", () => {
    expect(stepOffHours(14400, 1, 28800)).toBe(14400);
    expect(stepOffHours(0, -1, 28800)).toBe(0);
    expect(stepOffHours(900, 1, 3600)).toBe(1800);
  });

  it("sends a half day with its start on the display zone's clocks and its off hours", () => {
    const body = leaveBody({ ...form, type: "Half Day", offHoursSeconds: 5400 }, { userId: 42, userName: "Dana" }, 28800, "Asia/Kolkata");
    const start = Date.UTC(2025, 2, 6, 7, 30) / 1000; // 13:00 in India
    expect(body).toEqual({
      employeeId: 42,
      employeeName: "Dana",
      requestType: "half_day",
      requestedForDate: Date.parse("2025-03-06T00:00:00Z") / 1000,
      requestedForHours: 1.5,
      startTime: start,
      endTime: start + 5400,
      remark: "",
    });
    expect(leaveBody(form, { userId: 42, userName: "Dana" }, 28800, "Asia/Kolkata")).toMatchObject({ requestType: "leave", requestedForHours: 8, startTime: 0, endTime: 0 });
  });

  it("offers today by the display zone's calendar, whatever the computer's date", () => {
    // 23:45 UTC: already the 6th in India, still the 5th in New York.
    const at = Date.UTC(2025, 2, 5, 23, 45);
    expect(dateBounds("Day Leave", dateInZone(at, "Asia/Kolkata"))).toEqual({ min: "2025-03-06" });
    expect(dateBounds("Half Day", dateInZone(at, "America/New_York"))).toEqual({ min: "2025-03-05" });
  });

  it("lets a sick leave be dated a week either way", () => {
    expect(dateBounds("Sick Leave", now)).toEqual({ min: "2025-02-26", max: "2025-03-12" });
  });
});
