import { act, render } from "@testing-library/react";
import { Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { setAccessToken } from "../api/accessToken";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { signedInStore } from "../../test/tracking";
import { authAtom, currentlyTrackingState } from "../state/atoms";
import { HeartbeatService } from "./HeartbeatService";
import { setClockSettler } from "./settle";

const flush = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));

function start(status = 200) {
  vi.useFakeTimers();
  installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 86_400_000 } });
  setAccessToken("eyJtest.token.sig");
  vi.spyOn(console, "error").mockImplementation(() => {});
  const reply = { status };
  const sent = fakeHttp(() => reply);
  const store = signedInStore();
  store.set(currentlyTrackingState, (prev) => ({ ...prev, totalTrackedSeconds: 1234, isInitialized: true }));
  render(
    <Provider store={store}>
      <HeartbeatService />
    </Provider>,
  );
  const beats = () => sent.filter((r) => r.url === "/logs/attendance/heartbeat");
  const show = () => act(() => void document.dispatchEvent(new Event("visibilitychange")));
  return { store, beats, reply, show };
}

describe("attendance heartbeat", () => {
  it("sends the day's total at once and every ten minutes, and not twice within 30 s", async () => {
    const { beats, show } = start();
    await flush(10);
    expect(beats().map((b) => b.body)).toEqual([{ trackedSeconds: 1234 }]);
    show();
    await flush(10);
    expect(beats()).toHaveLength(1);
    await flush(600_000);
    expect(beats()).toHaveLength(2);
  });

  it("sends the clock's total brought up to date, not the one it last showed", async () => {
    const { beats, store } = start();
    await flush(10);
    // While the window is hidden the clock holds its seconds until something reads it.
    const removeSettler = setClockSettler(() =>
      store.set(currentlyTrackingState, (prev) => ({ ...prev, totalTrackedSeconds: 1500 })),
    );
    await flush(600_000);
    removeSettler();
    expect(beats().map((b) => b.body)).toEqual([{ trackedSeconds: 1234 }, { trackedSeconds: 1500 }]);
  });

  it("sends again right after a failure, and stops when signed out", async () => {
    const { beats, show, store, reply } = start(503);
    await flush(10);
    reply.status = 200;
    show();
    await flush(10);
    expect(beats()).toHaveLength(2);

    act(() => store.set(authAtom, { isAuthenticated: false, loading: false }));
    await flush(1_200_000);
    expect(beats()).toHaveLength(2);
  });
});
