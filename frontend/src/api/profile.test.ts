import { createStore } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { currentlyTrackingState, userSettingsAtom } from "../state/atoms";
import { setAccessToken } from "./accessToken";
import { fetchWithCache } from "./cache";
import { parseShiftLength, settingsFromProfile, syncUserSettings } from "./profile";

function signedInBridge(online = true) {
  const fake = installFakeBridge({ session: DEMO_USER.email, online, storeFile: { expiry: Date.now() + 3_600_000 } });
  setAccessToken("eyJtoken.a.b");
  localStorage.setItem("authData", JSON.stringify({ userId: 42 }));
  return fake;
}

describe("fetchWithCache", () => {
  it("returns fresh data and keeps a copy with the program", async () => {
    const fake = signedInBridge();
    fakeHttp(() => ({ status: 200, data: { name: "Dana" } }));
    const reply = await fetchWithCache("me", () => import("./apiClient").then(({ apiClient }) => apiClient.get("/me")));
    expect(reply).toEqual({ data: { name: "Dana" }, source: "api", cached: true });
    expect(fake.caches.get("me:42")?.json).toBe('{"name":"Dana"}');
  });

  it("falls back to the cache when the request fails", async () => {
    const fake = signedInBridge();
    fake.caches.set("me:42", { json: '{"name":"cached"}', expires: Date.now() + 1000 });
    vi.spyOn(console, "error").mockImplementation(() => {});
    const reply = await fetchWithCache("me", () => Promise.reject(new Error("Network Error")));
    expect(reply).toEqual({ data: { name: "cached" }, source: "cache", cached: true });
  });

  it.each([
    ["offline and nothing cached", () => signedInBridge(false), "Failed to load me: No cached data available for me. Please connect to the internet."],
    [
      "no signed-in user",
      () => {
        installFakeBridge();
      },
      "User ID not found - user may not be logged in",
    ],
  ])("fails when %s", async (_name, arrange, message) => {
    arrange();
    await expect(fetchWithCache("me", () => Promise.resolve({ data: {} }))).rejects.toThrow(message);
  });
});

describe("settings from the profile", () => {
  it.each([
    [28800, 28800],
    ["08:30", 30600],
    ["8:xx", 28800],
    [null, 0],
    ["eight", 0],
  ])("shift length %j is %i seconds", (value, seconds) => {
    expect(parseShiftLength(value)).toBe(seconds);
  });

  it("reads the recording chunk from the organisation's list, with defaults", () => {
    expect(settingsFromProfile({})).toMatchObject({ videoRecordingChunkSize: "FIVE_MIN", videoRecordingChunkMinutes: 5, timeout: 0 });
    expect(
      settingsFromProfile({
        videoRecordingChunkSize: "TEN_MIN",
        videoRecordingOptions: { organizationEnabled: 1, availableChunkSizes: [{ value: "TEN_MIN", minutes: 10 }] },
        callTimeout: true,
        callTimeoutOptions: { currentValue: 15 },
      }),
    ).toMatchObject({ videoRecordingChunkMinutes: 10, organizationVideoRecordingEnabled: true, callTimeout: true, timeout: 15 });
  });

  it("hands the settings to the program and the atoms", async () => {
    const fake = signedInBridge();
    fakeHttp(() => ({ status: 200, data: { shiftLength: "08:30", screenshotFrequency: { frequency: 10 }, blurScreenshot: true } }));
    const store = createStore();
    await syncUserSettings({
      setUserSettings: (v) => store.set(userSettingsAtom, v),
      setTracking: (update) => store.set(currentlyTrackingState, update),
    });
    expect(fake.calls.find((c) => c.command === "save_settings")?.args).toEqual({
      screenshotFrequency: 10,
      blurScreenshot: true,
      callTimeout: false,
      timeout: 0,
      shiftLength: 30600,
      videoRecordingEnabled: false,
      organizationVideoRecordingEnabled: false,
      videoRecordingChunkSize: "FIVE_MIN",
      videoRecordingChunkMinutes: 5,
    });
    expect(store.get(userSettingsAtom).shift_length).toBe(510);
    expect(store.get(currentlyTrackingState).dailyTargetSeconds).toBe(30600);
  });
});
