import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { advance, clickPanelButton, notificationsSent, renderPanel, TASK } from "../../test/tracking";
import { currentlyTrackingState, defaultUserSettings, userSettingsAtom } from "../state/atoms";

const tag = () => screen.getByTestId("status-tag").textContent;
const button = (name: string | RegExp) => screen.getByRole("button", { name });

describe("tracking panel", () => {
  it("asks for a task before starting and calls nothing", async () => {
    const { fake } = renderPanel({ task: null });
    await waitFor(() => expect(button("Start Tracking")).toBeEnabled());
    const before = fake.commandNames().length;
    await clickPanelButton("Start Tracking");
    expect(await screen.findByText('Please choose a task under "Tasks" or "Assigned Tasks" to start tracking.')).toBeVisible();
    expect(fake.commandNames().slice(before).filter((c) => /tracking_users|save_/.test(c))).toEqual([]);
  });

  it("arriving with the focus nowhere, as after signing in, starts on the main button", async () => {
    renderPanel();
    await waitFor(() => expect(button("Start Tracking")).toHaveFocus());
  });

  it("starts, pauses, resumes and stops with the program's commands in order", async () => {
    const { fake, recordSession, tracking } = renderPanel({ fake: { todayTotalSeconds: 3661 } });
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await waitFor(() => expect(screen.getByLabelText("Time tracked today")).toHaveTextContent(/01Hour01Min01Sec/));
    expect(tag()).toBe("No recent tracking");

    const mark = () => fake.calls.length;
    const since = (from: number) =>
      fake.calls.slice(from).map((c) => c.command).filter((c) => /tracking_users|save_(project|task|current)/.test(c));

    let from = mark();
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    // The status change itself saves the day's total, once the clock's effect has seen the change.
    await waitFor(() =>
      expect(since(from)).toEqual(["save_project", "save_task", "start_tracking_users_activity", "save_current_session_time"]),
    );
    expect(fake.project).toEqual({ id: 501, name: "Website" });
    expect(recordSession).toHaveBeenCalledWith(TASK);

    from = mark();
    await clickPanelButton(/Pause Tracking/);
    await waitFor(() => expect(tag()).toBe("TRACKING PAUSED"));
    expect(since(from).slice(0, 2)).toEqual(["save_current_session_time", "pause_tracking_users_activity"]);

    await clickPanelButton("Resume Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    expect(fake.tracking).toEqual({ active: true, paused: false });

    await clickPanelButton(/Stop Tracking/);
    await waitFor(() => expect(tag()).toBe("Just now"));
    expect(fake.tracking.active).toBe(false);
    expect(localStorage.getItem("lastTrackedOn_42")).toMatch(/^\d+$/);
    expect(recordSession).toHaveBeenCalledTimes(2);
  });

  it("reports a failed start and keeps the status", async () => {
    const { fake, tracking } = renderPanel();
    fake.fail("start_tracking_users_activity", "Failed to start logger");
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await clickPanelButton("Start Tracking");
    const popup = await screen.findByRole("dialog");
    expect(within(popup).getByText("Failed to start tracking: Failed to start logger")).toBeVisible();
    expect(tracking().trackingStatus).toBe("notTracking");
    expect(notificationsSent(fake)).toContainEqual({ title: "⚠️ Tracking Error", body: "Failed to start tracking. Please try again." });
  });

  it("refuses to deselect while tracking and deselects when stopped", async () => {
    const { store, tracking } = renderPanel();
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    expect(button(/Deselect task/)).toBeVisible();
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    expect(screen.queryByRole("button", { name: /Deselect task/ })).toBeNull();
    await clickPanelButton(/Stop Tracking/);
    await waitFor(() => expect(tag()).toBe("Just now"));
    await clickPanelButton(/Deselect task/);
    expect(screen.getByText("No Task")).toBeVisible();
    expect(store.get((await import("../state/atoms")).activeTaskState)).toBeNull();
  });

  it("stops when the countdown window reports the stop, and says it was for inactivity, on screen and on the desktop", async () => {
    const { fake, tracking, store } = renderPanel();
    store.set(userSettingsAtom, { ...defaultUserSettings, callTimeout: true, timeout: 5 });
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    await waitFor(() => expect(fake.listenerCount("tracking-stopped")).toBe(1));
    const before = notificationsSent(fake).length;
    fake.emitNative("tracking-stopped");
    await waitFor(() => expect(tracking().trackingStatus).toBe("notTracking"));
    expect(fake.tracking.active).toBe(false);
    await waitFor(() => expect(tag()).toBe("STOPPED FOR INACTIVITY · just now"));
    const told = notificationsSent(fake).slice(before);
    expect(told).toHaveLength(1);
    expect(told[0].title).toBe("⏸️ Tracking stopped");
    expect(told[0].body).toMatch(/^No activity for 5 minutes: tracking stopped at \d{1,2}:\d{2}\s?[AP]M\. Start it again when you are back\.$/);

    // A stop heard again tells nothing twice; the next run's own stop is a plain one.
    fake.emitNative("tracking-stopped");
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    await clickPanelButton(/Stop Tracking/);
    await waitFor(() => expect(tag()).toBe("Just now"));
    expect(notificationsSent(fake).slice(before)).toHaveLength(1);
  });

  it("still says the stop was for inactivity when the program's word of it is read before the page's own stop is answered", async () => {
    const { fake, tracking } = renderPanel();
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    await waitFor(() => expect(fake.listenerCount("tracking-stopped")).toBe(1));
    // The countdown window has stopped the program, which tells every window; the countdown window then
    // tells them why. The main window's own stop is answered only after it has read the program's state.
    let answerStop = () => {};
    fake.on("stop_tracking_users_activity", () => new Promise((resolve) => (answerStop = () => resolve(null))));
    fake.tracking.active = false;
    const asked = fake.commandNames().length;
    fake.tellStatus();
    fake.emitNative("tracking-stopped");
    await waitFor(() => expect(fake.commandNames().slice(asked)).toContain("get_tracking_status"));
    await waitFor(() => expect(tracking().trackingStatus).toBe("notTracking"));
    answerStop();
    await waitFor(() => expect(fake.commandNames().slice(asked)).toContain("stop_tracking_users_activity"));
    await waitFor(() => expect(tag()).toBe("STOPPED FOR INACTIVITY · just now"));
  });
});

describe("the panel's buttons under a double click", () => {
  const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
  const trackingCommands = (names: string[]) => names.filter((c) => /_tracking_users_activity$/.test(c));

  it.each([
    ["Start Tracking", { active: false, paused: false }, "started", "start_tracking_users_activity"],
    ["Pause Tracking", { active: true, paused: false }, "paused", "pause_tracking_users_activity"],
    ["Resume Tracking", { active: true, paused: true }, "started", "resume_tracking_users_activity"],
    ["Stop Tracking", { active: true, paused: false }, "notTracking", "stop_tracking_users_activity"],
  ] as const)("%s acts once, and the button in its place waits for the change to settle", async (name, flags, after, command) => {
    vi.useFakeTimers();
    const { fake, tracking } = renderPanel({ fake: { tracking: { ...flags } } });
    // Clicks as events of their own, as a double click's two clicks arrive.
    const click = (target: HTMLElement) => act(() => void fireEvent.click(target));
    await advance(1000);
    expect(tracking().isInitialized).toBe(true);
    await advance(1000); // the loaded status settles
    const before = fake.commandNames().length;

    const first = button(name);
    click(first);
    click(first);
    await advance(100);
    expect(tracking().trackingStatus).toBe(after);
    expect(trackingCommands(fake.commandNames().slice(before))).toEqual([command]);

    // A third click right after the change lands on the new button and is ignored too;
    // once the change has settled the new button works.
    const next = screen.getAllByRole("button").find((b) => /Tracking/.test(b.textContent ?? ""))!;
    expect(next).toHaveAttribute("aria-disabled", "true");
    click(next);
    await advance(100);
    expect(trackingCommands(fake.commandNames().slice(before))).toEqual([command]);
    await advance(1000);
    expect(next).toHaveAttribute("aria-disabled", "false");
    click(next);
    await advance(100);
    expect(trackingCommands(fake.commandNames().slice(before))).toHaveLength(2);
  });

  it("reads Resume Tracking while paused", async () => {
    renderPanel({ fake: { tracking: { active: true, paused: true } } });
    await waitFor(() => expect(tag()).toBe("TRACKING PAUSED"));
    expect(button("Resume Tracking")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Start Tracking" })).toBeNull();
  });
});

describe("the day's clock on the panel", () => {
  it("stands still during a break and counts work again after it", async () => {
    vi.useFakeTimers();
    const { store, tracking } = renderPanel({ fake: { todayTotalSeconds: 100, tracking: { active: true, paused: false } } });
    const advance = async (ms: number) => {
      for (let left = ms; left > 0; left -= 1000) await act(() => vi.advanceTimersByTimeAsync(1000));
    };
    const clock = () => screen.getByLabelText("Time tracked today").textContent;
    await advance(1000);
    expect(tracking().trackingStatus).toBe("started");
    const startedAt = tracking().totalTrackedSeconds;
    await advance(2000);
    expect(clock()).toMatch(new RegExp(`^00Hour01Min${String(startedAt + 2 - 60).padStart(2, "0")}Sec`));

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "break" })));
    const onBreak = clock();
    await advance(5000);
    expect(tracking().breakSeconds).toBe(5);
    expect(clock()).toBe(onBreak);

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    await advance(3000);
    expect(clock()).toMatch(new RegExp(`^00Hour01Min${String(startedAt + 5 - 60).padStart(2, "0")}Sec`));
  });

  it("waits while the window is hidden and shows the exact time when it opens again", async () => {
    vi.useFakeTimers();
    const { tracking } = renderPanel({ fake: { todayTotalSeconds: 100, tracking: { active: true, paused: false } } });
    const advance = async (ms: number) => {
      for (let left = ms; left > 0; left -= 1000) await act(() => vi.advanceTimersByTimeAsync(1000));
    };
    const clock = () => screen.getByLabelText("Time tracked today").textContent;
    const shows = (seconds: number) => {
      const [minutes, rest] = [Math.floor(seconds / 60), seconds % 60].map((n) => String(n).padStart(2, "0"));
      expect(clock()).toMatch(new RegExp(`^00Hour${minutes}Min${rest}Sec`));
    };
    const visibility = vi.spyOn(document, "visibilityState", "get");
    const turn = (state: DocumentVisibilityState) =>
      act(() => {
        visibility.mockReturnValue(state);
        document.dispatchEvent(new Event("visibilitychange"));
      });
    await advance(1000);
    expect(tracking().trackingStatus).toBe("started");

    turn("hidden");
    const atHiding = clock();
    const totalAtHiding = tracking().totalTrackedSeconds;
    await advance(95_000);
    // The digits nobody sees stay as they were.
    expect(clock()).toBe(atHiding);

    // Shown again, they hold every second at once.
    turn("visible");
    const total = tracking().totalTrackedSeconds;
    expect(total).toBe(totalAtHiding + 95);
    shows(total);
    await advance(2000);
    expect(tracking().totalTrackedSeconds).toBe(total + 2);
    shows(total + 2);
  });

  it("shows each new second in a new text node, never by changing the shown one", async () => {
    vi.useFakeTimers();
    const { tracking } = renderPanel({ fake: { todayTotalSeconds: 100, tracking: { active: true, paused: false } } });
    const advance = () => act(() => vi.advanceTimersByTimeAsync(1000));
    await advance();
    expect(tracking().trackingStatus).toBe("started");
    const secondsText = () => {
      const box = screen.getByText("Sec").previousElementSibling;
      const walker = document.createTreeWalker(box!, NodeFilter.SHOW_TEXT);
      return walker.nextNode() as Text;
    };
    const before = secondsText();
    const shown = before.data;
    await advance();
    const after = secondsText();
    expect(after.data).not.toBe(shown);
    expect(after).not.toBe(before);
    // The node that showed the second before is gone with its value, not rewritten.
    expect(before.isConnected).toBe(false);
    expect(before.data).toBe(shown);
  });
});

describe("auto-start", () => {
  it.each([
    [7, 59, false],
    [8, 0, true],
  ])("at %i:%i starts the most recent task: %s", async (hour, minute, starts) => {
    // The page's timers are fake from the start, so that one it sets at once can be run out below.
    vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ["Date", "setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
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
      // Half a minute of the page's timers, still before 08:00: a start put off by any of them would show.
      await advance(30_000);
      expect(fake.commandNames()).not.toContain("start_tracking_users_activity");
      expect(tracking().trackingStatus).toBe("notTracking");
    }
  });
});
