import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import {
  breakStartTimeAtom,
  currentlyTrackingState,
  defaultUserSettings,
  lastTrackedOnAtom,
  loadTrackingState,
  userSettingsAtom,
  userState,
  utcDate,
} from "./atoms";

const today = utcDate();

describe("persisted atoms", () => {
  it.each([
    [28800, 480],
    [480, 480],
  ])("a stored shift of %i becomes %i minutes and the daily target follows", (stored, minutes) => {
    localStorage.setItem("userSettings", JSON.stringify({ shift_length: stored }));
    expect(loadTrackingState(today).dailyTargetSeconds).toBe(minutes * 60);
    expect((JSON.parse(localStorage.getItem("userSettings")!) as { shift_length: unknown }).shift_length).toBe(minutes);
  });

  it("restores today's task and target but never counters or status; ignores yesterday", () => {
    const saved = { taskName: "Docs", projectName: "Apollo", dailyTargetSeconds: 7200, lastReset: today, trackingStatus: "started", totalTrackedSeconds: 99 };
    localStorage.setItem("currentlyTrackingState", JSON.stringify(saved));
    expect(loadTrackingState(today)).toMatchObject({ taskName: "Docs", projectName: "Apollo", dailyTargetSeconds: 7200, trackingStatus: "notTracking", totalTrackedSeconds: 0, isInitialized: false });

    localStorage.setItem("currentlyTrackingState", JSON.stringify({ ...saved, lastReset: "2000-01-01" }));
    expect(loadTrackingState(today)).toMatchObject({ taskName: "", dailyTargetSeconds: 0, lastReset: today });
  });

  it("writes the tracking state only once it is initialised, and only the listed fields", () => {
    const store = createStore();
    store.set(currentlyTrackingState, (s) => ({ ...s, taskName: "Docs" }));
    expect(localStorage.getItem("currentlyTrackingState")).toBeNull();
    store.set(currentlyTrackingState, (s) => ({ ...s, isInitialized: true, totalTrackedSeconds: 50 }));
    const written = JSON.parse(localStorage.getItem("currentlyTrackingState")!) as Record<string, unknown>;
    expect(Object.keys(written).sort()).toEqual(["dailyTargetSeconds", "lastReset", "lastUpdated", "projectName", "taskName"]);
    expect(written.taskName).toBe("Docs");
  });

  it("fills missing video settings and survives a stored value that is not JSON", () => {
    localStorage.setItem("userSettings", JSON.stringify({ shift_length: 480, screenshotFrequency: 5 }));
    expect(createStore().get(userSettingsAtom)).toMatchObject({
      shift_length: 480,
      organization_video_recording_enabled: false,
      video_recording_chunk_size: "FIVE_MIN",
      video_recording_chunk_minutes: 5,
    });
    localStorage.setItem("userSettings", "{oops");
    expect(createStore().get(userSettingsAtom).shift_length).toBe(0);
  });

  it("reads a stored setting of another type as its default and keeps the rest of the record", () => {
    localStorage.setItem("userSettings", JSON.stringify({ shift_length: "480", timeout: 30, blurScreenshot: "yes", theme: "x" }));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(createStore().get(userSettingsAtom)).toEqual({ ...defaultUserSettings, timeout: 30, theme: "x" });
    expect(loadTrackingState(today).dailyTargetSeconds).toBe(0);
  });

  it.each([
    ["a list", [], { taskName: "", dailyTargetSeconds: 0 }],
    ["fields of another type", { taskName: 7, projectName: "Apollo", dailyTargetSeconds: "7200", lastReset: today }, { taskName: "", projectName: "Apollo", dailyTargetSeconds: 0 }],
  ])("restores no more of a stored tracking state than matches: %s", (_name, saved, expected) => {
    localStorage.setItem("currentlyTrackingState", JSON.stringify(saved));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(loadTrackingState(today)).toMatchObject(expected);
  });

  it("keeps the break start as decimal text and removes it for null", () => {
    const store = createStore();
    store.set(breakStartTimeAtom, 1_700_000_000_000);
    expect(localStorage.getItem("breakStartTime")).toBe("1700000000000");
    expect(createStore().get(breakStartTimeAtom)).toBe(1_700_000_000_000);
    store.set(breakStartTimeAtom, null);
    expect(localStorage.getItem("breakStartTime")).toBeNull();
  });

  it("reads and writes the last stop time under the signed-in user's key", () => {
    localStorage.setItem("lastTrackedOn_42", "1700000000000");
    const store = createStore();
    expect(store.get(lastTrackedOnAtom)).toBeNull();
    store.set(userState, (u) => ({ ...u, userId: 42 }));
    expect(store.get(lastTrackedOnAtom)).toBe(1_700_000_000_000);
    store.set(lastTrackedOnAtom, 1_700_000_100_000);
    expect(localStorage.getItem("lastTrackedOn_42")).toBe("1700000100000");
  });
});
