import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { clickPanelButton, notificationsSent, renderPanel } from "../../test/tracking";
import { forgetStartupBreak } from "../timer/startupBreak";
import { MainWindowServices } from "../timer/MainWindowServices";
import { TrackerComponent } from "./TrackerComponent";

// The status line renders each time the panel does, and has no second of its own during a break.
const panelRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("./StatusTag", async (original) => {
  const { StatusTag } = await original<typeof import("./StatusTag")>();
  return {
    StatusTag: (props: Parameters<typeof StatusTag>[0]) => {
      panelRenders.count += 1;
      return StatusTag(props);
    },
  };
});

const tag = () => screen.getByTestId("status-tag").textContent;
const button = (name: string | RegExp) => screen.getByRole("button", { name });

const chip = () => screen.getAllByRole("button").find((b) => b.hasAttribute("aria-expanded"))!;

/** The time left that a running break's chip shows ("Walk (00:09:57)"), in seconds. */
function shownSeconds(element: HTMLElement) {
  const text = element.textContent?.trim() ?? "";
  const [, h, m, s] = /^Walk \((\d\d):(\d\d):(\d\d)\)$/.exec(text) ?? [];
  expect(s, text).toBeDefined();
  return Number(h) * 3600 + Number(m) * 60 + Number(s);
}

async function chooseBreak(label: RegExp) {
  if (chip().getAttribute("aria-expanded") !== "true") await userEvent.click(chip());
  await userEvent.click(await screen.findByRole("button", { name: label }));
}

describe("breaks on the panel", () => {
  it("offers the organisation's breaks with their icons and lengths", async () => {
    const { fake } = renderPanel();
    await userEvent.click(chip());
    expect(await screen.findByRole("button", { name: "🍔 Lunch" })).toBeVisible();
    await chooseBreak(/Lunch/);
    await waitFor(() => expect(tag()).toBe("ON LUNCH BREAK"));
    const start = fake.calls.find((c) => c.command === "start_break_tracking");
    expect(start?.args).toEqual({
      breakType: "Lunch",
      reason: null,
      intendedDurationSeconds: 1800,
      projectId: 501,
      projectName: "Website",
      taskId: 77,
      taskName: "Layout",
    });
    await waitFor(() => expect(chip()).toHaveTextContent(/^🍔 Lunch \(00:(30:00|29:59)\)$/));
    expect(notificationsSent(fake)).toContainEqual({ title: "🍔 Lunch Break Started", body: "Your lunch break has started." });
  });

  it("ends a break taken while tracking by resuming, and one without a task as stopped", async () => {
    const tracked = renderPanel({ fake: { todayTotalSeconds: 100 } });
    await waitFor(() => expect(tracked.tracking().isInitialized).toBe(true));
    await clickPanelButton("Start Tracking");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    await chooseBreak(/Walk/);
    await waitFor(() => expect(tag()).toBe("ON WALK BREAK"));
    expect(tracked.fake.commandNames()).toContain("save_current_session_time");
    await clickPanelButton("End Break");
    await waitFor(() => expect(tag()).toBe("TRACKING STARTED"));
    expect(tracked.fake.tracking).toEqual({ active: true, paused: false });
    expect(notificationsSent(tracked.fake).at(-1)?.title).toBe("⏰ Break Ended");
    tracked.view.unmount();

    const untracked = renderPanel({ task: null });
    await chooseBreak(/Walk/);
    await waitFor(() => expect(tag()).toBe("ON WALK BREAK"));
    await clickPanelButton("End Break");
    await waitFor(() => expect(tag()).toBe("No recent tracking"));
    expect(untracked.fake.commandNames()).not.toContain("resume_tracking_users_activity");
  });

  it("refuses a second break and names the running one", async () => {
    const { fake } = renderPanel();
    await chooseBreak(/Lunch/);
    await waitFor(() => expect(tag()).toBe("ON LUNCH BREAK"));
    const starts = () => fake.commandNames().filter((c) => c === "start_break_tracking").length;
    await chooseBreak(/Walk/);
    expect(await screen.findByText("A break is already in progress. Please end the current break first.")).toBeVisible();
    expect(starts()).toBe(1);
  });

  it("ends the break before a stop, and stops even when that fails", async () => {
    const { fake, tracking } = renderPanel();
    await chooseBreak(/Lunch/);
    await waitFor(() => expect(tag()).toBe("ON LUNCH BREAK"));
    fake.fail("end_break_tracking", "DB error: locked");
    await clickPanelButton(/Stop Tracking/);
    await waitFor(() => expect(tracking().trackingStatus).toBe("notTracking"));
    const names = fake.commandNames();
    expect(names.indexOf("end_break_tracking")).toBeLessThan(names.lastIndexOf("stop_tracking_users_activity"));
    expect(localStorage.getItem("breakStartTime")).toBeNull();
  });

  it("counts the break down in its chip alone, without rendering the panel again", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderPanel();
    await chooseBreak(/Walk/);
    await waitFor(() => expect(chip()).toHaveTextContent(/^Walk \(00:(10:00|09:59)\)$/));
    // The panel renders once more when the break's start has settled, then stays.
    await waitFor(() => expect(button("End Break")).toHaveAttribute("aria-disabled", "false"));
    const before = panelRenders.count;
    // The mock reached the panel: the count is live.
    expect(before).toBeGreaterThan(0);
    const shown = chip().textContent;
    const left = shownSeconds(chip());
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(chip().textContent).not.toBe(shown);
    // Three seconds less; the clock also moves on with the real time the advance itself takes.
    expect(left - shownSeconds(chip())).toBeGreaterThanOrEqual(3);
    expect(left - shownSeconds(chip())).toBeLessThanOrEqual(4);
    expect(panelRenders.count).toBe(before);
  });

  it("shows each new second of the break in a new text node, never by changing the shown one", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderPanel();
    await chooseBreak(/Walk/);
    // The chip's seconds start once it is shown; its first new second is there when they run.
    await waitFor(() => expect(chip()).toHaveTextContent(/^Walk \(00:09:5\d\)$/));
    // The seconds are the last pair of digits in the chip.
    const secondsText = () => {
      const walker = document.createTreeWalker(chip(), NodeFilter.SHOW_TEXT);
      let last: Text | null = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (/^\d\d$/.test(node.textContent ?? "")) last = node as Text;
      }
      return last!;
    };
    const before = secondsText();
    const shown = before.data;
    await act(() => vi.advanceTimersByTimeAsync(1000));
    const after = secondsText();
    expect(after.data).not.toBe(shown);
    expect(after).not.toBe(before);
    // The node that showed the second before is gone with its value, not rewritten.
    expect(before.isConnected).toBe(false);
    expect(before.data).toBe(shown);
  });

  it("ends a break by itself when its time is up", async () => {
    const { fake } = renderPanel({ breaks: { activeBreaks: [{ name: "Blink", breakLength: 2 / 60 }] } });
    await chooseBreak(/Blink/);
    await waitFor(() => expect(tag()).toBe("ON BLINK BREAK"));
    await waitFor(() => expect(tag()).toBe("No recent tracking"), { timeout: 10_000 });
    expect(notificationsSent(fake)).toContainEqual({ title: "⏰ Break Time Up!", body: "Your Blink break is over. Tracking is not running." });
  });

  it("restores a break the program kept open, unless the page already holds it", async () => {
    const open = {
      status: "active", break_id: "b-9", break_type: "Nap", start_time: Math.floor(Date.now() / 1000) - 60,
      intended_duration_seconds: 600, elapsed_seconds: 60, remaining_seconds: 540,
      project_id: null, project_name: null, task_id: null, task_name: null,
    };
    const first = renderPanel();
    first.fake.on("check_break_on_startup", () => open);
    await waitFor(() => expect(tag()).toBe("ON NAP BREAK"));
    await waitFor(() => expect(chip()).toHaveTextContent(/^⏸️ Nap \(00:0(9|8):\d\d\)$/));
    // The panel shown again in the same page keeps the break it holds.
    first.view.rerender(
      <Provider store={first.store}>
        <MainWindowServices />
        <TrackerComponent recordSession={first.recordSession} key="again" />
      </Provider>,
    );
    await waitFor(() => expect(tag()).toBe("ON NAP BREAK"));
    expect(first.fake.commandNames().filter((c) => c === "check_break_on_startup")).toHaveLength(1);
    first.view.unmount();

    // A page started again after the program was killed holds only the start kept in local
    // storage: the break comes back with its type and length.
    forgetStartupBreak();
    const second = renderPanel();
    second.fake.on("check_break_on_startup", () => open);
    await waitFor(() => expect(tag()).toBe("ON NAP BREAK"));
    await waitFor(() => expect(chip()).toHaveTextContent(/^⏸️ Nap \(00:0(9|8):\d\d\)$/));
  });
});
