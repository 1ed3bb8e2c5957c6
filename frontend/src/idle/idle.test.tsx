import { act, render, screen } from "@testing-library/react";
import { createStore, Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { currentlyTrackingState, userSettingsAtom, defaultUserSettings } from "../state/atoms";
import { CountdownScreen } from "./CountdownScreen";
import { IdleCountdownWatcher } from "./IdleCountdownWatcher";
import { idleStep, PREPARE_MARGIN_MS } from "./idleStep";

const MINUTE = 60_000;
const shows = (fake: ReturnType<typeof installFakeBridge>) => fake.calls.filter((c) => c.command === "window.show");
/** The countdown window's calls in order: made ahead, released, shown. */
const windowCalls = (fake: ReturnType<typeof installFakeBridge>) =>
  fake.calls
    .filter((c) => ["window.prepare", "window.release", "window.show"].includes(c.command))
    .map((c) => `${c.command.slice("window.".length)} ${String(c.args.label)}`);

describe("idle step", () => {
  const threshold = 4 * MINUTE;
  it.each([
    ["quiet well before the margin", 0, false, "none", threshold - PREPARE_MARGIN_MS],
    ["just short of the margin", threshold - PREPARE_MARGIN_MS - 1, false, "none", 1],
    ["the margin reached", threshold - PREPARE_MARGIN_MS, false, "prepare", PREPARE_MARGIN_MS],
    ["within the margin, made already", threshold - 10_000, true, "none", 10_000],
    ["input came after the page was made", 20_000, true, "release", threshold - PREPARE_MARGIN_MS - 20_000],
    ["the threshold reached", threshold, true, "raise", threshold + MINUTE],
    ["past the threshold with nothing made (the clock jumped)", 3 * threshold, false, "raise", threshold + MINUTE],
  ] as const)("%s", (_, idle, prepared, action, nextLookMs) => {
    expect(idleStep(idle, threshold, prepared)).toEqual({ action, nextLookMs });
  });

  it("makes the page at the first look when the threshold is shorter than the margin", () => {
    expect(idleStep(0, 20_000, false)).toEqual({ action: "prepare", nextLookMs: 20_000 });
  });
});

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
    // A key typed in this window is input to the desktop as well.
    fake.systemInputAt = Date.now();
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

  it("hears no input in a move where the pointer stands, as when the countdown's window comes up over it", async () => {
    // The shortest time-out: the countdown comes a minute after the last input and lasts a minute.
    const { fake } = watch({ callTimeout: true, timeout: 2 });
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 300, screenY: 300 }));
    await act(() => vi.advanceTimersByTimeAsync(MINUTE + 1000));
    expect(shows(fake)).toHaveLength(1);
    // The window coming up over the pointer has the engine send a move where it stands. Taken for
    // input, it raised the countdown again as its minute ran out, and the count started over.
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 300, screenY: 300 }));
    await act(() => vi.advanceTimersByTimeAsync(MINUTE + 2000));
    expect(shows(fake)).toHaveLength(1);
    // A move of the pointer is input.
    fake.systemInputAt = Date.now();
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 301, screenY: 300 }));
    await act(() => vi.advanceTimersByTimeAsync(MINUTE - 2000));
    expect(shows(fake)).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(shows(fake)).toHaveLength(2);
  });

  // What reaches the main window when the countdown's window comes up over it and goes again,
  // though nobody touched anything: the engine's move where the pointer stands (reported at other
  // coordinates than the person's last move), the focus going and coming back, and on a screen
  // whose layout changes, scrolls.
  const engineEvents: Record<string, () => void> = {
    "the tracking screen shown": () => {
      window.dispatchEvent(new MouseEvent("mousemove", { screenX: 309, screenY: 300 }));
      window.dispatchEvent(new FocusEvent("blur"));
    },
    "the settings screen shown": () => {
      window.dispatchEvent(new MouseEvent("mousemove", { screenX: 309, screenY: 300 }));
      window.dispatchEvent(new Event("scroll"));
      window.dispatchEvent(new FocusEvent("blur"));
    },
    "the window hidden to the tray": () => {},
  };

  it.each(Object.keys(engineEvents))(
    "raises one countdown for one idle episode, a minute before the time-out, with %s",
    async (screenShown) => {
      // The shortest time-out: the countdown comes a minute after the last input, the stop a minute later.
      const { fake } = watch({ callTimeout: true, timeout: 2 });
      window.dispatchEvent(new MouseEvent("mousemove", { screenX: 300, screenY: 300 }));
      await act(() => vi.advanceTimersByTimeAsync(MINUTE - 1000));
      expect(shows(fake)).toEqual([]);
      await act(() => vi.advanceTimersByTimeAsync(1100));
      expect(shows(fake)).toHaveLength(1);
      // The countdown window takes the request and counts its minute; nothing may ask again meanwhile.
      localStorage.removeItem("countdown-secs");
      engineEvents[screenShown]();
      await act(() => vi.advanceTimersByTimeAsync(MINUTE - 2000));
      engineEvents[screenShown]();
      // Its stop failed, or came late: still the same quiet, which raised its countdown already.
      await act(() => vi.advanceTimersByTimeAsync(5 * MINUTE));
      expect(shows(fake)).toHaveLength(1);
      expect(localStorage.getItem("countdown-secs")).toBeNull();
      // Back, then away again: a new episode, a new countdown a minute later.
      fake.systemInputAt = Date.now();
      window.dispatchEvent(new MouseEvent("mousemove", { screenX: 320, screenY: 300 }));
      await act(() => vi.advanceTimersByTimeAsync(MINUTE - 2000));
      expect(shows(fake)).toHaveLength(1);
      await act(() => vi.advanceTimersByTimeAsync(3000));
      expect(shows(fake)).toHaveLength(2);
    },
  );

  it("after a countdown dismissed at once, raises the next a minute after the last input, not a whole round later", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 2 });
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 300, screenY: 300 }));
    await act(() => vi.advanceTimersByTimeAsync(MINUTE + 100));
    expect(shows(fake)).toHaveLength(1);
    localStorage.removeItem("countdown-secs");
    // Dismissed five seconds in, and back at the main window for a moment.
    await act(() => vi.advanceTimersByTimeAsync(5000));
    fake.systemInputAt = Date.now();
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 330, screenY: 300 }));
    await act(() => vi.advanceTimersByTimeAsync(MINUTE - 2000));
    expect(shows(fake)).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(shows(fake)).toHaveLength(2);
  });

  it("makes the countdown's page half a minute ahead, releases it when input comes first, and shows it", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    await act(() => vi.advanceTimersByTimeAsync(3.5 * MINUTE - 1000));
    expect(windowCalls(fake)).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1100));
    expect(windowCalls(fake)).toEqual(["prepare countdown"]);
    // Back at the desk before the countdown: the desktop's idle time, asked
    // at once, confirms it, and the page goes again.
    fake.systemInputAt = Date.now();
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 10, screenY: 10 }));
    window.dispatchEvent(new MouseEvent("mousemove", { screenX: 12, screenY: 10 }));
    await act(() => vi.advanceTimersByTimeAsync(1010));
    expect(windowCalls(fake)).toEqual(["prepare countdown", "release countdown"]);
    // Then away: made ahead again, and raised on it half a minute later; the
    // page goes when the countdown window hides, not at the main window's word.
    await act(() => vi.advanceTimersByTimeAsync(3.5 * MINUTE + 100));
    expect(windowCalls(fake)).toEqual(["prepare countdown", "release countdown", "prepare countdown"]);
    await act(() => vi.advanceTimersByTimeAsync(PREPARE_MARGIN_MS));
    expect(windowCalls(fake)).toEqual([
      "prepare countdown",
      "release countdown",
      "prepare countdown",
      "show countdown",
    ]);
    expect(localStorage.getItem("countdown-secs")).toBe("60");
  });

  it("raises the countdown when its page could not be made ahead, as after a jump of the clock", async () => {
    const { fake } = watch({ callTimeout: true, timeout: 5 });
    fake.systemInputAt = null;
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await act(() => vi.advanceTimersByTimeAsync(MINUTE));
    vi.setSystemTime(Date.now() + 10 * MINUTE);
    await act(() => vi.advanceTimersByTimeAsync(2.5 * MINUTE + 100));
    expect(windowCalls(fake)).toEqual(["show countdown"]);
    expect(localStorage.getItem("countdown-secs")).toBe("60");
  });

  it("releases a page made ahead when the watch ends", async () => {
    const { fake, store } = watch({ callTimeout: true, timeout: 5 });
    await act(() => vi.advanceTimersByTimeAsync(3.5 * MINUTE + 100));
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "notTracking" })));
    await act(() => vi.advanceTimersByTimeAsync(10 * MINUTE));
    expect(windowCalls(fake)).toEqual(["prepare countdown", "release countdown"]);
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
    expect(names.indexOf("stop_tracking_users_activity")).toBeLessThan(names.indexOf("plugin:event|emit"));
    // The hide is the page's last call: the page goes with its window.
    expect(names.indexOf("plugin:event|emit")).toBeLessThan(names.indexOf("window.hide"));
    expect(names.at(-1)).toBe("window.hide");
    expect(fake.emitted).toEqual([{ event: "tracking-stopped", payload: undefined }]);
    expect(screen.queryByTestId("countdown-left")).toBeNull();
  });

  it("shows each new second in a new text node, never by changing the shown one", async () => {
    countdown();
    await act(() => vi.advanceTimersByTimeAsync(10));
    // The seconds are the last pair of digits on the countdown.
    const secondsText = () => {
      const walker = document.createTreeWalker(screen.getByTestId("countdown-left"), NodeFilter.SHOW_TEXT);
      let last: Text | null = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (/^\d\d$/.test(node.textContent ?? "")) last = node as Text;
      }
      return last!;
    };
    const before = secondsText();
    await act(() => vi.advanceTimersByTimeAsync(1000));
    const after = secondsText();
    expect(before.data).toBe("00");
    expect(after.data).toBe("59");
    expect(after).not.toBe(before);
    // The node that showed the second before is gone with its value, not rewritten.
    expect(before.isConnected).toBe(false);
    expect(before.data).toBe("00");
    expect(screen.getByTestId("countdown-left")).toHaveTextContent(/^00:59$/);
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

  it("comes up with the focus on its dismiss button, so that Enter or Space answers it", async () => {
    const fake = countdown();
    // What Enter and Space do to a focused button (the real window's test presses Enter).
    const press = () => act(() => (document.activeElement as HTMLElement).click());
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByRole("button", { name: "Dismiss countdown" })).toHaveFocus();
    press();
    expect(screen.queryByTestId("countdown-left")).toBeNull();
    expect(fake.commandNames()).toContain("window.hide");

    // The next countdown, in the same page, has the focus on its own button again.
    localStorage.setItem("countdown-secs", "60");
    act(() => void window.dispatchEvent(new Event("focus")));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(screen.getByRole("button", { name: "Dismiss countdown" })).toHaveFocus();
    press();
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(screen.queryByTestId("countdown-left")).toBeNull();
    expect(fake.commandNames()).not.toContain("stop_tracking_users_activity");
  });

  it("is on screen with its button focused in the same task that takes the request", async () => {
    countdown();
    await act(() => vi.advanceTimersByTimeAsync(10));
    act(() => screen.getByRole("button", { name: "Dismiss countdown" }).click());
    // The main window shares this page's thread: what it sees once the request is gone is what
    // that task left, before any render or effect deferred to a later one.
    let seen = {};
    act(() => {
      localStorage.setItem("countdown-secs", "60");
      window.dispatchEvent(new StorageEvent("storage", { key: "countdown-secs", newValue: "60" }));
      seen = {
        taken: localStorage.getItem("countdown-secs") === null,
        left: screen.queryByTestId("countdown-left")?.textContent,
        focused: document.activeElement?.getAttribute("aria-label"),
      };
    });
    expect(seen).toEqual({ taken: true, left: "01:00", focused: "Dismiss countdown" });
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
