import { describe, expect, it } from "vitest";
import { adjustmentBody, adjustmentBounds, initialProject, logKey, pendingLogKeys, rangeProblem, submitProblem } from "./adjustment";
import { filterBySelection, flattenBlocks, lastActivityText, logCategory, trackedSeconds, weekDays, type ActivityLog } from "./timeline";

const block = (timeFrom: string, timeTo: string, type: string) => ({ timeFrom, timeTo, type });
const shape = (segments: ReturnType<typeof flattenBlocks>) => segments.map((s) => `${s.start}-${s.end} ${s.type}`);

describe("day view", () => {
  it.each([
    [
      "a higher kind splits a lower one",
      [block("09:00", "12:00", "Untracked Time"), block("10:00", "11:00", "Computer Time")],
      ["09:00-10:00 Untracked Time", "10:00-11:00 Computer Time", "11:00-12:00 Untracked Time"],
    ],
    [
      "the earlier of two equal kinds keeps the overlap",
      [block("09:00", "10:00", "Idle Time"), block("09:30", "10:30", "Idle Time")],
      ["09:00-10:00 Idle Time", "10:00-10:30 Idle Time"],
    ],
    [
      "blocks without time or ending at their start are not drawn",
      [block("10:00", "10:00", "Computer Time"), block("11:00", "10:00", "Computer Time"), block("", "12:00", "Idle Time")],
      [],
    ],
    ["a gap stays empty", [block("08:00", "09:00", "Break Time"), block("10:00", "10:30", "Odd")], ["08:00-09:00 Break Time", "10:00-10:30 Odd"]],
  ])("%s", (_name, blocks, expected) => {
    expect(shape(flattenBlocks(blocks, "UTC"))).toEqual(expected);
  });

  it("draws a run of seconds, which the table lists, and selects that run's row", () => {
    const run = { date: "2025-03-05", start: "16:07:05", end: "16:07:15", timeFromISO: "2025-03-05T16:07:05Z", timeToISO: "2025-03-05T16:07:15Z" };
    const [segment] = flattenBlocks([{ ...run, timeFrom: run.start, timeTo: run.end, type: "Computer Time" }], "UTC");
    expect(shape([segment])).toEqual(["16:07:05-16:07:15 Computer Time"]);
    expect(segment.endMinute - segment.startMinute).toBeCloseTo(10 / 60);
    const logs = [run, { date: "2025-03-05", start: "16:07:15", end: "16:09:00" }];
    expect(filterBySelection(logs, { date: run.date, start: segment.start, end: segment.end })).toEqual([run]);
  });

  it("reads instants in the display zone ahead of clock texts", () => {
    const segments = flattenBlocks(
      [{ timeFrom: "00:00", timeTo: "00:30", timeFromISO: "2025-03-05T04:30:00Z", timeToISO: "2025-03-05T05:00:00Z", type: "Manual Time" }],
      "Asia/Kolkata",
    );
    expect(shape(segments)).toEqual(["10:00-10:30 Manual Time"]);
  });
});

describe("week view and totals", () => {
  it.each([
    [{ timeType: "manual", project: "Break" }, "Manual Time"],
    [{ timeType: "paidLeave" }, "Paid Leave Time"],
    [{ project: "Break" }, "Break Time"],
    [{ project: "Idle Time" }, "Idle Time"],
    [{ timeType: "untracked" }, "Untracked Time"],
    [{ project: "Mobile Work" }, "Mobile Time"],
    [{ project: "Paid Leave" }, "Paid Leave Time"],
    [{ project: "Website" }, "Computer Time"],
  ])("%j is %s", (log, category) => {
    expect(logCategory(log)).toBe(category);
  });

  const logs: ActivityLog[] = [
    { date: "2025-03-06", project: "Web", session: 30, startISO: "2025-03-06T09:00:00Z", endISO: "2025-03-06T09:30:00Z" },
    { date: "2025-03-05", project: "Web", session: 60, startISO: "2025-03-05T10:00:00Z", endISO: "2025-03-05T11:00:00Z" },
    { date: "2025-03-05", project: "Untracked Time", session: 15 },
    { date: "2025-03-05", project: "Web", session: 20, startISO: "2025-03-05T08:00:00Z", endISO: "2025-03-05T08:20:00Z" },
  ];

  it("groups the days in order and keeps each kind's first start and last end", () => {
    const days = weekDays(logs);
    expect(days.map((d) => d.date)).toEqual(["2025-03-05", "2025-03-06"]);
    expect(days[0].totalSeconds).toBe(95);
    expect(days[0].categories).toEqual([
      { type: "Computer Time", seconds: 80, firstStartISO: "2025-03-05T08:00:00Z", lastEndISO: "2025-03-05T11:00:00Z" },
      { type: "Untracked Time", seconds: 15 },
    ]);
  });

  it("an empty week has no days and nothing tracked", () => {
    expect(weekDays([])).toEqual([]);
    expect(trackedSeconds([])).toBe(0);
    expect(flattenBlocks([], "UTC")).toEqual([]);
  });

  it("leaves untracked time out of the time tracked", () => {
    expect(trackedSeconds(logs)).toBe(110);
  });

  it("filters the table to the logs overlapping a selection on its day", () => {
    const table = [
      { date: "2025-03-05", start: "09:00", end: "10:00" },
      { date: "2025-03-05", start: "10:00", end: "11:00" },
      { date: "2025-03-06", start: "09:30", end: "09:45" },
    ];
    expect(filterBySelection(table, { date: "2025-03-05", start: "09:30:00", end: "10:00:00" })).toEqual([table[0]]);
    expect(filterBySelection(table, null)).toBe(table);
  });
});

describe("time adjustment", () => {
  it("knows the logs a pending adjustment was asked for", () => {
    const day = Date.parse("2026-12-17T00:00:00Z") / 1000;
    const request = (approvalStatus: string, requestType = "manual") => ({
      requestType,
      approvalStatus,
      requestedForDate: day,
      metadata: { originalStartTime: "09:00", originalEndTime: "09:45" },
    });
    const keys = pendingLogKeys([request("pending"), request("approved"), request("pending", "leave"), null]);
    expect([...keys]).toEqual([logKey({ date: "2026-12-17", start: "09:00", end: "09:45" })]);
  });

  it.each([
    [20, "BELOW_15_MIN", 15, "Adjusted time block exceeds the allowed manual time limit of 15 minutes."],
    [10, "BETWEEN_15_30_MIN", 15, "Adjusted time block must be between 15 and 30 minutes."],
    [20, "ABOVE_30_MIN", 60, "Adjusted time block must be at least 30 minutes and not exceed 60 minutes."],
    [-5, "BELOW_15_MIN", 15, "Start Time cannot be later than End Time. Please adjust the times so the duration is positive."],
    [15, "BELOW_15_MIN", 15, null],
  ])("%i minutes under %s shows %j", (minutes, setting, limit, problem) => {
    expect(rangeProblem(minutes, 120, limit, setting)).toBe(problem);
  });

  it("asks for a project and a task before sending", () => {
    const choice = { start: 600, end: 615, projectName: "", taskName: "", remark: "" };
    expect(submitProblem(choice, 120, 15, "BELOW_15_MIN")).toBe("Please select a project.");
    expect(submitProblem({ ...choice, projectName: "Web" }, 120, 15, "BELOW_15_MIN")).toBe("Please select a task.");
  });

  it("opens untracked and break logs without a project", () => {
    expect(initialProject({ project: "Break time", task: "x" })).toEqual({ projectName: "", taskName: "" });
    expect(initialProject({ project: "Web", task: "Login" })).toEqual({ projectName: "Web", taskName: "Login" });
  });

  it("sends the chosen wall-clock times of the display zone", () => {
    const log = { date: "2025-03-05", start: "10:00", end: "12:00", project: "Untracked Time" };
    const projects = [{ projectName: "Web", projectId: 7, tasks: [{ taskName: "Login", taskId: 70 }] }];
    const choice = { start: 600, end: 615, projectName: "Web", taskName: "Login", remark: "  " };
    expect(adjustmentBody(log, choice, 120, "BELOW_15_MIN", "Asia/Kolkata", projects)).toEqual({
      requestType: "manual",
      requestedForDate: Date.parse("2025-03-05T00:00:00Z") / 1000,
      requestedForHours: 0.25,
      startTime: Date.parse("2025-03-05T04:30:00Z") / 1000,
      endTime: Date.parse("2025-03-05T04:45:00Z") / 1000,
      remark: "  ",
      metadata: {
        originalStartTime: "10:00",
        originalEndTime: "12:00",
        projectId: 7,
        taskId: 70,
        projectName: "Web",
        taskName: "Login",
        timezone: "Asia/Kolkata",
        originalDurationMinutes: 120,
        newDurationMinutes: 15,
        manualTimeSetting: "BELOW_15_MIN",
      },
    });
    expect(adjustmentBody(log, { ...choice, remark: "" }, 120, "BELOW_15_MIN", "UTC", projects)).not.toHaveProperty("remark");
  });
});

describe("time adjustment bounds", () => {
  const gap = (date: string, from: string, to: string) => ({ date, start: from, end: to, startISO: `${date}T${from}Z`, endISO: `${date}T${to}Z` });
  it.each([
    ["an earlier day: the gap's whole minutes", gap("2025-03-04", "16:07:30", "16:09:10"), "UTC", { min: 968, max: 969, heldAtNow: false }],
    ["today, the gap over", gap("2025-03-05", "16:07:00", "16:09:00"), "UTC", { min: 967, max: 969, heldAtNow: false }],
    ["today, the gap still open: held at now", gap("2025-03-05", "16:07:00", "18:00:00"), "UTC", { min: 967, max: 980, heldAtNow: true }],
    ["a later day: nothing", gap("2025-03-06", "09:00:00", "10:00:00"), "UTC", { min: 540, max: 540, heldAtNow: true }],
    // 16:20:40 UTC is 21:50 in Kolkata; the gap is that zone's evening.
    ["in the display zone", { ...gap("2025-03-05", "16:00:00", "16:30:00"), date: "2025-03-05" }, "Asia/Kolkata", { min: 1290, max: 1310, heldAtNow: true }],
  ])("%s", (_name, log, zone, bounds) => {
    expect(adjustmentBounds(log, zone, Date.parse("2025-03-05T16:20:40Z"))).toEqual(bounds);
  });
});

describe("last activity", () => {
  const logs: ActivityLog[] = [
    { date: "2025-03-05", project: "Web", endISO: "2025-03-05T15:58:00Z" },
    { date: "2025-03-05", project: "Untracked Time", endISO: "2025-03-05T16:30:00Z" },
    { date: "2025-03-04", project: "Web", endISO: "2025-03-04T17:00:00Z" },
  ];
  it.each([
    [logs, true, "2025-03-05", "Active now"],
    [logs, false, "2025-03-05", "3:58 PM"],
    [logs, false, "2025-03-06", "Mar 5, 2025, 3:58 PM"],
    [[logs[1]], false, "2025-03-05", "N/A"],
  ])("%#: reads %s", (list, tracking, today, text) => {
    expect(lastActivityText(list, tracking, "UTC", today)).toBe(text);
  });
});
