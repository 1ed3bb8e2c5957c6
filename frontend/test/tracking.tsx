// Renders the tracking panel with the main window's clock against the fake
// bridge, for a signed-in demo user.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { expect, vi } from "vitest";
import { activeTaskState, authAtom, currentlyTrackingState, defaultUserState, userState, type ActiveTask } from "../src/state/atoms";
import { MainWindowServices } from "../src/timer/MainWindowServices";
import { TrackerComponent } from "../src/tracking/TrackerComponent";
import { setAccessToken } from "../src/api/accessToken";
import { DEMO_USER, installFakeBridge, type FakeBridge, type FakeOptions } from "./fakeBridge";
import { fakeHttp } from "./http";

export const TASK: ActiveTask = { taskName: "Layout", projectName: "Website", projectId: 501, taskId: 77 };
export const BREAKS = { activeBreaks: [{ name: "Lunch", breakLength: 30 }, { name: "Walk", breakLength: 10 }] };

export function signedInStore(task: ActiveTask | null = TASK) {
  const store = createStore();
  store.set(authAtom, { isAuthenticated: true, loading: false });
  store.set(userState, { ...defaultUserState, userId: 42, userName: "Dana Reyes" });
  store.set(activeTaskState, task);
  return store;
}

export function notificationsSent(fake: FakeBridge) {
  return fake.calls.filter((c) => c.command === "notification.send").map((c) => c.args as { title: string; body?: string });
}

/**
 * The main window's services with the tracking panel, or without it: the
 * panel stands for the tracking screen, which `showPanel` shows or leaves
 * the way a person moves between screens while the services go on.
 */
export function renderPanel(options: { fake?: FakeOptions; task?: ActiveTask | null; breaks?: unknown; panel?: boolean } = {}) {
  const fake = installFakeBridge({
    session: DEMO_USER.email,
    storeFile: { expiry: Date.now() + 86_400_000 },
    ...options.fake,
  });
  setAccessToken("eyJtest.token.sig");
  fakeHttp((request) =>
    request.url.includes("/organisation/breaks") ? { status: 200, data: options.breaks ?? BREAKS } : { status: 200, data: {} },
  );
  const store = signedInStore(options.task === undefined ? TASK : options.task);
  const recordSession = vi.fn();
  const page = (panel: boolean) => (
    <Provider store={store}>
      <MainWindowServices />
      {panel && <TrackerComponent recordSession={recordSession} />}
    </Provider>
  );
  const view = render(page(options.panel ?? true));
  const showPanel = (shown: boolean) => view.rerender(page(shown));
  const tracking = () => store.get(currentlyTrackingState);
  return { fake, store, recordSession, view, tracking, showPanel };
}

/**
 * The panel button `name` once it takes presses: the panel ignores them while
 * busy and for a moment after each change of status.
 */
export function readyPanelButton(name: string | RegExp) {
  return waitFor(
    () => {
      const found = screen.getByRole("button", { name });
      expect(found).not.toHaveAttribute("aria-disabled", "true");
      return found;
    },
    { timeout: 10_000 },
  );
}

/** Clicks a panel button once it takes clicks. */
export async function clickPanelButton(name: string | RegExp) {
  await userEvent.click(await readyPanelButton(name));
}

/** Moves fake timers on a second at a time, so the page renders between ticks as it does in a window. */
export async function advance(ms: number) {
  for (let left = ms; left > 0; left -= 1000) await act(() => vi.advanceTimersByTimeAsync(Math.min(1000, left)));
}

/** Starts the break of that label from the panel's chip, on fake timers. */
export async function chooseBreak(label: string) {
  const chip = screen.getAllByRole("button").find((b) => b.hasAttribute("aria-expanded"))!;
  act(() => void fireEvent.click(chip));
  await advance(1000);
  act(() => void fireEvent.click(screen.getByRole("button", { name: label })));
  await advance(1000);
}
