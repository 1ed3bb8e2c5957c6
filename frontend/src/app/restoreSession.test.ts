import { describe, expect, it, vi } from "vitest";
import { waitFor } from "@testing-library/react";
import { DEMO_USER, installFakeBridge, type FakeBridge, type FakeOptions } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { getAccessToken } from "../api/accessToken";
import type { AuthState } from "../state/atoms";
import type { StoredUser } from "../state/records";
import { loadCachedSettings, restoreSession } from "./restoreSession";

const AUTH_DATA = JSON.stringify({
  userId: 42,
  userName: "Dana Reyes",
  userEmail: "dana@example.com",
  userTimezone: "",
  organisation: "Acme Works",
  organisationId: 3,
  accessLevel: "user",
});

async function restore(options: FakeOptions, authData: string | null, arrange?: (fake: FakeBridge) => void) {
  const fake = installFakeBridge(options);
  arrange?.(fake);
  if (authData !== null) localStorage.setItem("authData", authData);
  const auth: AuthState[] = [];
  const users: StoredUser[] = [];
  const waits: number[] = [];
  await restoreSession({ setAuth: (a) => auth.push(a), setUser: (u) => users.push(u), wait: (ms) => {
    waits.push(ms);
    return Promise.resolve();
  } });
  return { fake, auth: auth.at(-1), users, waits };
}

describe("session restore", () => {
  it.each([
    ["countdown window", { label: "countdown" as const, session: DEMO_USER.email }, AUTH_DATA, true],
    ["nothing stored", { session: DEMO_USER.email }, null, false],
    ["record that is not JSON", { session: DEMO_USER.email }, "{not json", false],
    ["record without a user id", { session: DEMO_USER.email }, JSON.stringify({ userName: "x" }), false],
    ["record whose user id is neither number nor text", { session: DEMO_USER.email }, JSON.stringify({ userId: true }), false],
    ["no tokens in the secret store", { session: null }, AUTH_DATA, false],
  ])("ends signed out: %s", async (_name, options, authData, keepsRecord) => {
    fakeHttp();
    const { fake, auth, users } = await restore(options, authData);
    expect(auth).toEqual({ isAuthenticated: false, loading: false });
    expect(users).toEqual([]);
    expect(localStorage.getItem("authData") !== null).toBe(keepsRecord && authData !== null);
    expect(fake.commandNames()).not.toContain("set_login_status");
    expect(fake.commandNames()).not.toContain("check_break_on_startup");
    expect(getAccessToken()).toBeNull();
  });

  it("signs in from the stored record with the token the program holds", async () => {
    const sent = fakeHttp();
    const { fake, auth, users, waits } = await restore({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 }, todayTotalSeconds: 1234 }, AUTH_DATA);
    expect(auth).toEqual({ isAuthenticated: true, loading: false });
    expect(users[0]).toMatchObject({ userId: 42, userName: "Dana Reyes", userTimezone: "", organisationSettings: null });

    const token = getAccessToken();
    expect(token).toMatch(/^eyJ/);
    expect(fake.loginStatus).toEqual({
      value: true,
      user: {
        id: "42",
        user_id: 42,
        full_name: "Dana Reyes",
        email: "dana@example.com",
        user_timezone: null,
        access_level: "user",
        organisation: "Acme Works",
        organisation_id: 3,
        organization_settings: null,
        access_token: token,
      },
    });
    const names = fake.commandNames();
    expect(names.indexOf("check_break_on_startup")).toBeGreaterThan(names.indexOf("set_login_status"));
    expect(waits).toEqual([500]);
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toMatchObject({ method: "POST", url: "/logs/attendance/heartbeat", body: { trackedSeconds: 1234 }, authorization: `Bearer ${token}` });
  });

  it("tolerates a failing heartbeat", async () => {
    const sent = fakeHttp(() => ({ status: 500 }));
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { auth } = await restore({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 } }, AUTH_DATA);
    expect(auth).toEqual({ isAuthenticated: true, loading: false });
    expect(localStorage.getItem("authData")).toBe(AUTH_DATA);
    await waitFor(() => expect(sent).toHaveLength(1));
  });

  it("ends signed out when the program refuses the stored user", async () => {
    const sent = fakeHttp();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { fake, auth, users, waits } = await restore({ session: DEMO_USER.email }, AUTH_DATA, (f) => (f.refusesUsers = true));
    expect(auth).toEqual({ isAuthenticated: false, loading: false });
    expect(users).toEqual([]);
    expect(localStorage.getItem("authData")).toBeNull();
    expect(getAccessToken()).toBeNull();
    expect(fake.loginStatus.value).toBe(false);
    expect(waits).toEqual([]);
    expect(sent).toEqual([]);
  });
});

describe("cached settings at start-up", () => {
  it.each([
    ["main", true, 1],
    // An expired cache still asks the service: the program needs the settings.
    ["main", false, 1],
    ["countdown", true, 0],
  ] as const)("%s window, valid profile cache %s: %i settings sync", async (label, valid, syncs) => {
    const fake = installFakeBridge({ label });
    if (valid) fake.caches.set("me:42", { json: "{}", expires: Date.now() + 60_000 });
    localStorage.setItem("authData", AUTH_DATA);
    vi.spyOn(console, "log").mockImplementation(() => {});
    const sync = vi.fn(async () => {});
    await loadCachedSettings(sync);
    expect(sync).toHaveBeenCalledTimes(syncs);
    if (label === "main")
      expect(fake.calls.filter((c) => c.command.endsWith("_cache_valid")).map((c) => c.args)).toEqual([{ userId: 42 }, { userId: 42 }, { userId: 42 }]);
  });
});
