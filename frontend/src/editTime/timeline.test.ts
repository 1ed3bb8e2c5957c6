import { describe, expect, it } from "vitest";
import { adjustmentBody, adjustmentBounds, initialProject, logKey, pendingClaims, rangeProblem, submitProblem } from "./adjustment";
import {
  breakSeconds,
  filterBySelection,
  flattenBlocks,
  lastActivityText,
  logCategory,
  trackedSeconds,
  unsyncedSeconds,
  weekDays,
  withUnsynced,
  type ActivityLog,
} from "./timeline";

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
    expect(filterBySelection(logs, { date: run.date, start: segment.start, end: segment.end }, "UTC")).toEqual([run]);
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
    const days = weekDays(logs, "UTC");
    expect(days.map((d) => d.date)).toEqual(["2025-03-05", "2025-03-06"]);
    expect(days[0].totalSeconds).toBe(95);
    expect(days[0].categories).toEqual([
      { type: "Computer Time", seconds: 80, firstStartISO: "2025-03-05T08:00:00Z", lastEndISO: "2025-03-05T11:00:00Z" },
      { type: "Untracked Time", seconds: 15 },
    ]);
  });

  it("an empty week has no days and nothing tracked", () => {
    expect(weekDays([], "UTC")).toEqual([]);
    expect(trackedSeconds([])).toBe(0);
    expect(flattenBlocks([], "UTC")).toEqual([]);
  });

  it("leaves untracked time and breaks out of the time tracked, and counts the breaks apart", () => {
    expect(trackedSeconds(logs)).toBe(110);
    const withBreaks = [...logs, { date: "2025-03-05", project: "Break Time", session: 600 }, { date: "2025-03-05", timeType: "break", session: 300 }];
    expect(trackedSeconds(withBreaks)).toBe(110);
    expect(breakSeconds(withBreaks)).toBe(900);
  });

  it.each([
    // the program's work today, what the service has of today, what is not synced yet
    ["nothing synced", 1200, [], 1200],
    ["part synced", 1200, [{ date: "2025-03-06", project: "Web", session: 900 }], 300],
    ["all synced", 1200, [{ date: "2025-03-06", project: "Web", session: 1200 }], 0],
    ["breaks and other days are not today's work", 1200, [{ date: "2025-03-06", project: "Break Time", session: 600 }, { date: "2025-03-05", project: "Web", session: 900 }], 1200],
    ["the service ahead of the page", 60, [{ date: "2025-03-06", project: "Web", session: 900 }], 0],
  ] as const)("today's work: %s", (_what, program, synced, unsynced) => {
    expect(unsyncedSeconds(synced, "2025-03-06", program, "UTC")).toBe(unsynced);
  });

  it("puts today's unsynced work into the week as computer time, making today's column when it has none", () => {
    const days = weekDays(logs.filter((log) => log.date === "2025-03-05"), "UTC");
    const week = withUnsynced(days, "2025-03-06", 1200);
    expect(week.map((d) => [d.date, d.totalSeconds])).toEqual([
      ["2025-03-05", 95],
      ["2025-03-06", 1200],
    ]);
    expect(week[1].categories).toEqual([{ type: "Computer Time", seconds: 1200 }]);
    const added = withUnsynced(weekDays(logs, "UTC"), "2025-03-06", 60);
    expect(added[1].categories).toEqual([{ type: "Computer Time", seconds: 90, firstStartISO: "2025-03-06T09:00:00Z", lastEndISO: "2025-03-06T09:30:00Z" }]);
    expect(withUnsynced(days, "2025-03-06", 0)).toEqual(days);
  });

  it("filters the table to the logs overlapping a selection on its day", () => {
    const table = [
      { date: "2025-03-05", start: "09:00", end: "10:00" },
      { date: "2025-03-05", start: "10:00", end: "11:00" },
      { date: "2025-03-06", start: "09:30", end: "09:45" },
    ];
    expect(filterBySelection(table, { date: "2025-03-05", start: "09:30:00", end: "10:00:00" }, "UTC")).toEqual([table[0]]);
    expect(filterBySelection(table, null, "UTC")).toBe(table);
  });
});

describe("time adjustment", () => {
  it("knows the stretches of each log that pending adjustments claim", () => {
    const day = Date.parse("2026-12-17T00:00:00Z") / 1000;
    const at = (hhmm: string) => Date.parse(`2026-12-17T${hhmm}:00Z`) / 1000;
    const request = (approvalStatus: string, requestType = "manual", times: object = { startTime: at("09:00"), endTime: at("09:01") }) => ({
      requestType,
      approvalStatus,
      requestedForDate: day,
      ...times,
      metadata: { originalStartTime: "09:00", originalEndTime: "09:45" },
    });
    const claims = pendingClaims(
      [request("pending"), request("approved"), request("pending", "leave"), null, request("pending", "manual", { startTime: at("09:30"), endTime: at("09:40") })],
      "Asia/Kolkata",
    );
    // Read in the display zone: 09:00 UTC is 14:30 in Kolkata.
    expect([...claims]).toEqual([
      [
        logKey({ date: "2026-12-17", start: "09:00", end: "09:45" }),
        [
          { start: 14 * 60 + 30, end: 14 * 60 + 31 },
          { start: 15 * 60, end: 15 * 60 + 10 },
        ],
      ],
    ]);
    // A request that does not say its stretch claims the whole log.
    expect([...pendingClaims([request("pending", "manual", {})], "UTC").values()]).toEqual([[{ start: 0, end: 24 * 60 }]]);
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
