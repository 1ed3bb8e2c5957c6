// A page reloaded (or the window's page made again) while the program tracks
// or holds a break rebuilds its whole state from the program: the status, the
// task and project it records under, the break, and the day's clock going on
// from where the page before it stood. The program never tracks while the
// panel shows it does not.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../test/fakeBridge";
import { advance, chooseBreak, renderPanel, signedInStore, TASK } from "../../test/tracking";
import { forgetStartupBreak } from "../timer/startupBreak";
import { currentlyTrackingState } from "../state/atoms";
import { TrackerComponent } from "./TrackerComponent";
import { MainWindowServices } from "../timer/MainWindowServices";
import { resetSaveLine } from "../timer/saveTime";

const tag = () => screen.getByTestId("status-tag").textContent;
const panelText = () => screen.getByRole("region", { name: "Tracking panel" }).textContent ?? "";
/** The panel's clock in seconds. */
const clock = () => {
  const [h, m, s] = [...screen.getByLabelText("Time tracked today").querySelectorAll(".text-4xl")].map((e) =>
    Number(e.textContent),
  );
  return h * 3600 + m * 60 + s;
};
/** Clicks a panel button once it takes clicks (it waits a moment after each change of status). */
async function press(name: string | RegExp) {
  const found = screen.getByRole("button", { name });
  if (found.getAttribute("aria-disabled") === "true") await advance(1000);
  act(() => void fireEvent.click(screen.getByRole("button", { name })));
  await advance(1000);
}
/** The window's page, signed in, tracking Layout in Website from the panel for `worked` seconds. */
async function trackingPage(worked: number) {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 5, 1, 10, 0, 0));
  const first = renderPanel({ fake: { todayTotalSeconds: 100 } });
  await advance(1000);
  await press("Start Tracking");
  expect(tag()).toBe("TRACKING STARTED");
  await advance(worked * 1000 - 1000);
  return first;
}

/**
 * Reloads the page: the page going saves as it leaves when `saved` (the
 * program may end before that save lands, or the web process die); nothing
 * runs while the new page loads for `loading` ms; the new page knows nothing
 * but what local storage kept and the signed-in user.
 */
async function reload(fake: FakeBridge, page: { view: { unmount: () => void } }, saved: boolean, loading = 2000) {
  if (saved) {
    act(() => void window.dispatchEvent(new Event("beforeunload")));
    await act(() => vi.advanceTimersByTimeAsync(0));
  }
  fake.pageGone = true;
  page.view.unmount();
  fake.pageGone = false;
  forgetStartupBreak();
  resetSaveLine();
  await act(() => vi.advanceTimersByTimeAsync(loading));
  const store = signedInStore(null);
  const view = render(
    <Provider store={store}>
      <MainWindowServices />
      <TrackerComponent recordSession={() => {}} />
    </Provider>,
  );
  await advance(1000);
  return { store, view };
}

describe("a reload while tracking", () => {
  it.each([
    ["the page's save as it left landed", true],
    ["the page's save as it left was lost", false],
  ])("shows the run, its task and the clock going on from where it stood: %s", async (_, saved) => {
    const { fake, view } = await trackingPage(45);
    const before = clock();
    const page = await reload(fake, { view }, saved);
    expect(tag()).toBe("TRACKING STARTED");
    expect(panelText()).toMatch(/LayoutWebsite/);
    // The two seconds the new page took to load were tracked as well (its own clock starts on the next second).
    expect(clock()).toBe(before + 2);
    await advance(10_000);
    expect(clock()).toBe(before + 12);

    // The Stop button stops the program's run.
    await press(/Stop Tracking/);
    expect(fake.tracking.active).toBe(false);
    expect(tag()).toBe("Just now");
    const stopped = clock();
    await advance(40_000);
    expect(clock()).toBe(stopped);
    expect(fake.todayTotalSeconds).toBe(stopped);
    page.view.unmount();
  });
});

describe("a reload during a break", () => {
  it("shows the break with its task, and when the break runs out, the run it resumes", async () => {
    const { fake, view } = await trackingPage(30);
    await chooseBreak("Walk");
    expect(tag()).toBe("ON WALK BREAK");
    await advance(20_000);
    const worked = clock();
    await reload(fake, { view }, true);
    expect(tag()).toBe("ON WALK BREAK");
    expect(panelText()).toMatch(/LayoutWebsite/);
    expect(panelText()).toMatch(/Walk \(00:09:3\d\)/);
    expect(screen.getByRole("button", { name: "End Break" })).toBeVisible();
    expect(clock()).toBe(worked);

    await advance(5 * 60_000);
    expect(clock()).toBe(worked);

    // The break's ten minutes run out: the program resumes the run it interrupted, and so does the panel.
    for (let second = 0; second < 5 * 60 && tag() === "ON WALK BREAK"; second++) await advance(1000);
    expect(fake.onBreak).toBe(false);
    expect(fake.tracking).toEqual({ active: true, paused: false });
    expect(tag()).toBe("TRACKING STARTED");
    expect(panelText()).toMatch(/LayoutWebsite/);
    const resumed = clock();
    expect(resumed).toBeGreaterThanOrEqual(worked);
    expect(resumed).toBeLessThanOrEqual(worked + 1);
    await advance(5000);
    expect(clock()).toBe(resumed + 5);
    await press(/Stop Tracking/);
    expect(fake.tracking.active).toBe(false);
    expect(tag()).toBe("Just now");
  });

  it("counts the break on in real time after the wall clock was set forward two hours during it", async () => {
    const { fake, view } = await trackingPage(30);
    await chooseBreak("Walk");
    const began = performance.now() - 1000;
    await advance(20_000);
    vi.setSystemTime(Date.now() + 2 * 3_600_000);
    await advance(1000);
    const page = await reload(fake, { view }, true);
    expect(tag()).toBe("ON WALK BREAK");
    expect(panelText()).toMatch(/Walk \(00:09:3\d\)/);

    for (let second = 0; second < 10 * 60 && tag() === "ON WALK BREAK"; second++) await advance(1000);
    expect(tag()).toBe("TRACKING STARTED");
    const lasted = (performance.now() - began) / 1000;
    expect(lasted).toBeGreaterThanOrEqual(600);
    expect(lasted).toBeLessThanOrEqual(602);
    const { breakSeconds } = page.store.get(currentlyTrackingState);
    expect(breakSeconds).toBeGreaterThanOrEqual(600);
    expect(breakSeconds).toBeLessThanOrEqual(602);
    await advance(1000);
    expect(fake.todayBreakSeconds).toBe(breakSeconds);
  });

  it("ends the break by hand after the reload and tracks on with the program's task", async () => {
    const { fake, view } = await trackingPage(30);
    await chooseBreak("Walk");
    await advance(20_000);
    await reload(fake, { view }, false);
    expect(tag()).toBe("ON WALK BREAK");
    await press("End Break");
    expect(fake.onBreak).toBe(false);
    expect(fake.tracking).toEqual({ active: true, paused: false });
    expect(tag()).toBe("TRACKING STARTED");
    expect(panelText()).toMatch(/LayoutWebsite/);
    const resumed = clock();
    await advance(3000);
    expect(clock()).toBe(resumed + 3);
  });
});

describe("the program's state wins", () => {
  it("shows a run the program goes on with while the panel shows none", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 10, 0, 0));
    const { fake } = renderPanel({ task: null, fake: { todayTotalSeconds: 100 } });
    await advance(1000);
    expect(panelText()).toMatch(/No TaskNo Project/);
    expect(tag()).toBe("No recent tracking");
    // A run the panel did not start (as when a break the page did not know ended).
    fake.project = { id: 501, name: "Website" };
    fake.task = { id: 77, name: "Layout" };
    fake.tracking = { active: true, paused: false };
    act(() => fake.tellStatus());
    await advance(1000);
    expect(tag()).toBe("TRACKING STARTED");
    expect(panelText()).toMatch(/LayoutWebsite/);
    expect(screen.getByRole("button", { name: /Stop Tracking/ })).toBeVisible();
    const shown = clock();
    await advance(4000);
    expect(clock()).toBe(shown + 4);
  });

  it("takes the program's totals after a stop only once the page's last save is answered", async () => {
    const { fake } = await trackingPage(40);
    // The program answers saves late (a busy machine): a total read before the stop's save lands is older.
    const answer = fake.invoke.bind(fake);
    fake.invoke = (command, args) =>
      command === "save_current_session_time"
        ? new Promise((resolve) => setTimeout(resolve, 1500)).then(() => answer(command, args))
        : answer(command, args);
    const shown = clock();
    await press(/Stop Tracking/);
    expect(tag()).toBe("Just now");
    await advance(3000);
    expect(clock()).toBe(shown + 1);
    expect(fake.todayTotalSeconds).toBe(clock());
  });

  it("keeps the panel's own choice of a task the service gave no ids", async () => {
    vi.useFakeTimers();
    const noIds = { ...TASK, projectId: null, taskId: null };
    const { fake } = renderPanel({ task: noIds, fake: { tracking: { active: true, paused: false } } });
    fake.project = { id: 9, name: "Older" };
    fake.task = { id: 3, name: "Earlier" };
    await advance(1000);
    expect(tag()).toBe("TRACKING STARTED");
    expect(panelText()).toMatch(/LayoutWebsite/);
  });
});
