import { act, render } from "@testing-library/react";
import { Provider, createStore } from "jotai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { lastTrackedOnAtom } from "../state/atoms";
import { startBreakClock } from "../timer/breakClock";
import { BreakCountdown } from "./BreakCountdown";
import { StatusTag } from "./StatusTag";

const visibility = () => vi.spyOn(document, "visibilityState", "get");
function turn(state: DocumentVisibilityState) {
  act(() => {
    visibility().mockReturnValue(state);
    document.dispatchEvent(new Event("visibilitychange"));
  });
}
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

// Texts made from the time stop their seconds while the window is hidden and
// show the exact time as soon as it opens again.
describe("texts that follow the time", () => {
  it("the break's countdown waits while hidden and is exact when shown", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 10, 0, 0));
    const start = Math.floor(Date.now() / 1000);
    const store = createStore();
    startBreakClock(store, start, 0);
    const view = render(
      <Provider store={store}>
        <BreakCountdown item={{ label: "Lunch", duration: 1800, icon: "🍽" }} start={start} />
      </Provider>,
    );
    const text = () => view.container.textContent;
    await advance(2000);
    expect(text()).toBe("🍽 Lunch (00:29:58)");

    turn("hidden");
    await advance(300_000);
    expect(text()).toBe("🍽 Lunch (00:29:58)");
    turn("visible");
    expect(text()).toBe("🍽 Lunch (00:24:58)");
    await advance(1000);
    expect(text()).toBe("🍽 Lunch (00:24:57)");
  });

  it("the time since tracking stopped waits while hidden and is exact when shown", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 5, 1, 10, 0, 0));
    const store = createStore();
    store.set(lastTrackedOnAtom, Date.now());
    const view = render(
      <Provider store={store}>
        <StatusTag status="notTracking" breakLabel={null} />
      </Provider>,
    );
    const text = () => view.container.textContent;
    expect(text()).toBe("Just now");
    turn("hidden");
    await advance(180_000);
    expect(text()).toBe("Just now");
    turn("visible");
    expect(text()).toBe("3m ago");
    await advance(60_000);
    expect(text()).toBe("4m ago");
  });
});
