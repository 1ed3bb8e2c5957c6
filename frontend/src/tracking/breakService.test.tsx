import { act, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../test/fakeBridge";
import { notificationsSent, renderPanel, TASK } from "../../test/tracking";
import { breakStartTimeAtom, currentBreakItemAtom, currentlyTrackingState, type ActiveTask } from "../state/atoms";

// A second at a time, so the page renders between ticks as it does in a window.
async function advance(ms: number) {
  for (let left = ms; left > 0; left -= 1000) await act(() => vi.advanceTimersByTimeAsync(Math.min(1000, left)));
}
const tag = () => screen.getByTestId("status-tag").textContent;
const count = (fake: FakeBridge, command: string) => fake.commandNames().filter((c) => c === command).length;
const nowSeconds = () => Math.floor(Date.now() / 1000);

/** The main window on another screen than the tracking one, with a break the program holds open. */
async function onBreakElsewhere(task: ActiveTask | null, tracking: boolean) {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 5, 1, 12, 0, 0));
  const page = renderPanel({
    task,
    panel: false,
    fake: { todayTotalSeconds: 100, tracking: { active: tracking, paused: tracking } },
  });
  page.fake.onBreak = true;
  page.fake.openBreak = { type: "Walk", start: nowSeconds() };
  page.store.set(currentBreakItemAtom, { label: "Walk", duration: 60, icon: "" });
  page.store.set(breakStartTimeAtom, nowSeconds());
  page.store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "break" }));
  await advance(1000);
  expect(page.tracking()).toMatchObject({ isInitialized: true, trackingStatus: "break" });
  return page;
}

describe("a break's end on any screen", () => {
  it("ends a break whose time is up while another screen is shown, once", async () => {
    const { fake, tracking } = await onBreakElsewhere(TASK, true);
    await advance(58_000);
    expect(count(fake, "end_break_tracking")).toBe(0);
    await advance(3000);
    expect(count(fake, "end_break_tracking")).toBe(1);
    expect(count(fake, "resume_tracking_users_activity")).toBe(1);
    expect(tracking().trackingStatus).toBe("started");
    expect(fake.onBreak).toBe(false);
    expect(notificationsSent(fake)).toContainEqual({
      title: "⏰ Break Time Up!",
      body: "Your Walk break is over. Tracking has resumed.",
    });
    await advance(60_000);
    expect(count(fake, "end_break_tracking")).toBe(1);
  });

  // What the user is told is what followed the break.
  it.each([
    ["no task is chosen", null, false, "notTracking", "Your Walk break is over. Tracking is not running."],
    ["tracking was not running", TASK, false, "notTracking", "Your Walk break is over. Tracking is not running."],
  ] as const)("says tracking did not resume when %s", async (_, task, trackingBefore, status, body) => {
    const { fake, tracking } = await onBreakElsewhere(task, trackingBefore);
    await advance(61_000);
    expect(tracking().trackingStatus).toBe(status);
    const timeUp = notificationsSent(fake).filter((n) => n.title === "⏰ Break Time Up!");
    expect(timeUp).toEqual([{ title: "⏰ Break Time Up!", body }]);
  });

  it("reports a failed expiry and keeps the break shown", async () => {
    const { fake, tracking, store } = await onBreakElsewhere(TASK, true);
    fake.fail("end_break_tracking", "DB error: database is locked");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await advance(61_000);
    expect(tracking().trackingStatus).toBe("break");
    expect(store.get(currentBreakItemAtom)?.label).toBe("Walk");
    expect(notificationsSent(fake)).toContainEqual({
      title: "⚠️ Tracking Error",
      body: "Failed to handle break expiry. Please try again.",
    });
    expect(notificationsSent(fake).map((n) => n.title)).not.toContain("⏰ Break Time Up!");
  });
});

describe("the break left open at start-up", () => {
  const open = () => ({
    status: "active",
    break_id: "b-9",
    break_type: "Nap",
    start_time: nowSeconds() - 60,
    intended_duration_seconds: 600,
    elapsed_seconds: 60,
    remaining_seconds: 540,
    project_id: null,
    project_name: null,
    task_id: null,
    task_name: null,
  });

  it("is restored once per page life: a break ended since stays ended on the way back to the screen", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.setSystemTime(new Date(2026, 5, 1, 12, 0, 0));
    const { fake, tracking, showPanel } = renderPanel({ fake: { todayTotalSeconds: 100 } });
    fake.on("check_break_on_startup", open);
    fake.onBreak = true;
    fake.openBreak = { type: "Nap", start: nowSeconds() - 60 };
    await advance(1000);
    expect(tag()).toBe("ON NAP BREAK");
    // The panel takes clicks once the restored status has settled.
    await advance(1000);

    act(() => screen.getByRole("button", { name: "End Break" }).click());
    await advance(1000);
    expect(tracking().trackingStatus).not.toBe("break");
    expect(fake.onBreak).toBe(false);

    // To another screen and back, twice.
    for (let i = 0; i < 2; i++) {
      showPanel(false);
      await advance(1000);
      showPanel(true);
      await advance(1000);
    }
    expect(tag()).not.toMatch(/BREAK/);
    expect(screen.getByRole("button", { name: "Start Tracking" })).toBeVisible();
    expect(count(fake, "check_break_on_startup")).toBe(1);
    expect(count(fake, "end_break_tracking")).toBe(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("tells about a break that ended while the program was closed once, whatever the screens shown", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { fake, showPanel } = renderPanel();
    fake.on("check_break_on_startup", () => ({ status: "expired", break_type: "Lunch", duration_seconds: 1800 }));
    await advance(1000);
    for (let i = 0; i < 3; i++) {
      showPanel(i % 2 === 0 ? false : true);
      await advance(1000);
    }
    expect(notificationsSent(fake).filter((n) => n.title === "⏰ Break Ended")).toEqual([
      { title: "⏰ Break Ended", body: "Your Lunch break ended while the app was closed." },
    ]);
  });

  it("is applied with no tracking screen shown", async () => {
    vi.useFakeTimers();
    const { fake, store } = renderPanel({ panel: false });
    fake.on("check_break_on_startup", open);
    await advance(1000);
    expect(store.get(currentlyTrackingState).trackingStatus).toBe("break");
    expect(store.get(currentBreakItemAtom)).toEqual({ label: "Nap", duration: 600, icon: "⏸️" });
  });
});
