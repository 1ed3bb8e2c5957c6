import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { notificationsSent, renderPanel, TASK } from "../../test/tracking";

const tag = () => screen.getByTestId("status-tag").textContent;
const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("tracking panel", () => {
  it("asks for a task before starting and calls nothing", async () => {
    const { fake } = renderPanel({ task: null });
    await waitFor(() => expect(button("Start Tracking")).toBeEnabled());
    const before = fake.commandNames().length;
    await userEvent.click(button("Start Tracking"));
    expect(await screen.findByText('Please select a task from "Tasks Tab" to start tracking.')).toBeVisible();
    expect(fake.commandNames().slice(before).filter((c) => /tracking_users|save_/.test(c))).toEqual([]);
  });

  it("starts, pauses, resumes and stops with the program's commands in order", async () => {
    const { fake, recordSession, tracking } = renderPanel({ fake: { todayTotalSeconds: 3661 } });
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    expect(screen.getByLabelText("Time tracked today")).toHaveTextContent(/01Hour01Min01Sec/);
    expect(tag()).toBe("No recent tracking");

    const mark = () => fake.calls.length;
    const since = (from: number) =>
      fake.calls.slice(from).map((c) => c.command).filter((c) => /tracking_users|save_(project|task|current)/.test(c));

    let from = mark();
    await userEvent.click(button("Start Tracking"));
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    // The status change itself saves the day's total.
    expect(since(from)).toEqual(["save_project", "save_task", "start_tracking_users_activity", "save_current_session_time"]);
    expect(fake.project).toEqual({ id: 501, name: "Website" });
    expect(recordSession).toHaveBeenCalledWith(TASK);

    from = mark();
    await userEvent.click(button(/Pause Tracking/));
    await waitFor(() => expect(tag()).toBe("TRACKING PAUSED"));
    expect(since(from).slice(0, 2)).toEqual(["save_current_session_time", "pause_tracking_users_activity"]);

    await userEvent.click(button("Start Tracking"));
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    expect(fake.tracking).toEqual({ active: true, paused: false });

    await userEvent.click(button(/Stop Tracking/));
    await waitFor(() => expect(tag()).toBe("JUST NOW"));
    expect(fake.tracking.active).toBe(false);
    expect(localStorage.getItem("lastTrackedOn_42")).toMatch(/^\d+$/);
    expect(recordSession).toHaveBeenCalledTimes(2);
  });

  it("reports a failed start and keeps the status", async () => {
    const { fake, tracking } = renderPanel();
    fake.fail("start_tracking_users_activity", "Failed to start logger");
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await userEvent.click(button("Start Tracking"));
    const popup = await screen.findByRole("dialog");
    expect(within(popup).getByText("Failed to start tracking: Failed to start logger")).toBeVisible();
    expect(tracking().trackingStatus).toBe("notTracking");
    expect(notificationsSent(fake)).toContainEqual({ title: "⚠️ Tracking Error", body: "Failed to start tracking. Please try again." });
  });

  it("refuses to deselect while tracking and deselects when stopped", async () => {
    const { store, tracking } = renderPanel();
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    expect(button(/Deselect task/)).toBeVisible();
    await userEvent.click(button("Start Tracking"));
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    expect(screen.queryByRole("button", { name: /Deselect task/ })).toBeNull();
    await userEvent.click(button(/Stop Tracking/));
    await waitFor(() => expect(tag()).toBe("JUST NOW"));
    await userEvent.click(button(/Deselect task/));
    expect(screen.getByText("No Task")).toBeVisible();
    expect(store.get((await import("../state/atoms")).activeTaskState)).toBeNull();
  });

  it("stops when the countdown window reports the stop", async () => {
    const { fake, tracking } = renderPanel();
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await userEvent.click(button("Start Tracking"));
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    await waitFor(() => expect(fake.listenerCount("tracking-stopped")).toBe(1));
    fake.emitNative("tracking-stopped");
    await waitFor(() => expect(tracking().trackingStatus).toBe("notTracking"));
    expect(fake.tracking.active).toBe(false);
  });
});

describe("auto-start", () => {
  it.each([
    [7, 59, false],
    [8, 0, true],
  ])("at %i:%i starts the most recent task: %s", async (hour, minute, starts) => {
    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 5, 1, hour, minute));
    for (const key of ["autoStartTracking_42", "launchAtSignin_42"]) localStorage.setItem(key, "true");
    localStorage.setItem(
      "recentSessions_42",
      JSON.stringify([{ id: 1, taskName: "Review", projectName: "Docs", taskId: 9, projectId: 3, workedOn: 1 }]),
    );
    const { fake, tracking } = renderPanel({ task: null });
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    if (starts) {
      await waitFor(() => expect(tracking().trackingStatus).toBe("started"));
      expect(fake.task).toEqual({ id: 9, name: "Review" });
      expect(sessionStorage.getItem("hasAutoStarted")).toBe("true");
    } else {
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(fake.commandNames()).not.toContain("start_tracking_users_activity");
    }
  });
});
