import { act, render, screen } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { currentlyTrackingState, userSettingsAtom, defaultUserSettings } from "../state/atoms";
import { CountdownScreen } from "./CountdownScreen";
import { IdleCountdownWatcher } from "./IdleCountdownWatcher";

const MINUTE = 60_000;
const shows = (fake: ReturnType<typeof installFakeBridge>) => fake.calls.filter((c) => c.command === "window.show");

function watch(settings: { callTimeout: boolean; timeout: number }) {
  vi.useFakeTimers();
  const fake = installFakeBridge();
  const store = createStore();
  store.set(userSettingsAtom, { ...defaultUserSettings, ...settings });
  store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" }));
  render(
    <Provider store={store}>
      <IdleCountdownWatcher />
    </Provider>,
  );
  return { fake, store };
}

describe("idle watch", () => {
  it("raises the countdown a minute before the time-out, unless input came", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    await act(() => vi.advanceTimersByTimeAsync(3 * MINUTE));
    window.dispatchEvent(new KeyboardEvent("keydown"));
    await act(() => vi.advanceTimersByTimeAsync(3 * MINUTE));
    expect(shows(fake)).toEqual([]);
    // The look at the desktop's idle time answers a moment later.
    await act(() => vi.advanceTimersByTimeAsync(MINUTE + 100));
    expect(localStorage.getItem("countdown-secs")).toBe("60");
    expect(shows(fake)).toEqual([{ command: "window.show", args: { label: "countdown" } }]);
  });

  it("counts input to other programs: a person working elsewhere with this window hidden is not idle", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    // Typing in another program every 30 s for a quarter of an hour; nothing reaches this window.
    for (let i = 0; i < 30; i++) {
      await act(() => vi.advanceTimersByTimeAsync(30_000));
      fake.systemInputAt = Date.now();
    }
    expect(shows(fake)).toEqual([]);
    // Then away from the desk: raised when four minutes passed without input anywhere.
    await act(() => vi.advanceTimersByTimeAsync(4 * MINUTE - 2000));
    expect(shows(fake)).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(shows(fake)).toHaveLength(1);
    expect(fake.commandNames()).toContain("get_system_idle_ms");
  });

  it("keeps watching after a countdown was dismissed, with no input to this window", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    await act(() => vi.advanceTimersByTimeAsync(4 * MINUTE + 1000));
    expect(shows(fake)).toHaveLength(1);
    // DISMISS is clicked in the countdown window, then nothing more.
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    fake.systemInputAt = Date.now();
    await act(() => vi.advanceTimersByTimeAsync(4 * MINUTE - 2000));
    expect(shows(fake)).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(MINUTE + 3000));
    expect(shows(fake)).toHaveLength(2);
  });

  it("goes by this window's input alone when the desktop's idle time is unavailable", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    fake.systemInputAt = null;
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await act(() => vi.advanceTimersByTimeAsync(3 * MINUTE));
    window.dispatchEvent(new MouseEvent("mousemove"));
    await act(() => vi.advanceTimersByTimeAsync(4 * MINUTE - 1000));
    expect(shows(fake)).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(shows(fake)).toHaveLength(1);
  });

  it.each([
    [true, 1],
    [false, 5],
  ])("never raises it with the time-out %s and %i minutes", async (callTimeout, timeout) => {
    const { fake } = watch({ callTimeout, timeout });
    await act(() => vi.advanceTimersByTimeAsync(30 * MINUTE));
    expect(shows(fake)).toEqual([]);
  });
});

function countdown() {
  vi.useFakeTimers();
  const fake = installFakeBridge({ label: "countdown" });
  localStorage.setItem("userSettings", JSON.stringify({ ...defaultUserSettings, callTimeout: true, timeout: 5 }));
  localStorage.setItem("countdown-secs", "60");
  render(
    <Provider>
      <CountdownScreen />
    </Provider>,
  );
  return fake;
}

describe("countdown window", () => {
  it("counts a minute down, then stops tracking, hides and tells the other windows", async () => {
    const fake = countdown();
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByText(/idle for the past 4 minutes; tracking will auto-stop now/)).toBeVisible();
    expect(screen.getByTestId("countdown-left")).toHaveTextContent("01:00");
    expect(localStorage.getItem("countdown-secs")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(screen.getByTestId("countdown-left")).toHaveTextContent("00:01");
    expect(fake.commandNames()).not.toContain("stop_tracking_users_activity");
    await act(() => vi.advanceTimersByTimeAsync(1_100));
    const names = fake.commandNames();
    expect(names.indexOf("stop_tracking_users_activity")).toBeLessThan(names.indexOf("window.hide"));
    expect(fake.emitted).toEqual([{ event: "tracking-stopped", payload: undefined }]);
    expect(screen.queryByTestId("countdown-left")).toBeNull();
  });

  it("hides and stops nothing when dismissed, and runs again at the next request", async () => {
    const fake = countdown();
    await act(() => vi.advanceTimersByTimeAsync(10));
    act(() => screen.getByRole("button", { name: "Dismiss countdown" }).click());
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(fake.commandNames()).not.toContain("stop_tracking_users_activity");
    expect(fake.commandNames()).toContain("window.hide");

    // A sign-in in the main window since this window loaded brought another time-out.
    localStorage.setItem("userSettings", JSON.stringify({ ...defaultUserSettings, callTimeout: true, timeout: 10 }));
    localStorage.setItem("countdown-secs", "60");
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(screen.getByTestId("countdown-left")).toHaveTextContent("01:00");
    expect(screen.getByText(/idle for the past 9 minutes; tracking will auto-stop now/)).toBeVisible();
  });

  it("shows nothing in the main window", () => {
    installFakeBridge();
    localStorage.setItem("countdown-secs", "60");
    const { container } = render(
      <Provider>
        <CountdownScreen />
      </Provider>,
    );
    expect(container).toBeEmptyDOMElement();
    expect(localStorage.getItem("countdown-secs")).toBe("60");
  });
});
