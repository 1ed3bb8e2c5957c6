import { describe, expect, it, vi } from "vitest";
import { DEMO_PASSWORD, DEMO_USER, installFakeBridge, type FakeBridge, type FakeOptions } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { COMPLETE_SETTINGS } from "../../test/organizationSettings";
import { TOKEN_LIFETIMES, lifetimeWarnings } from "../../test/tokenLifetimes";
import type { AuthState } from "../state/atoms";
import { runSignIn, type GeneralMessage, type SignInUi, type StatusLine } from "./signInFlow";
import { loadStore } from "../bridge/bridge";
import type { FieldErrors } from "./validation";

async function signIn(
  email: string,
  password: string,
  options: FakeOptions = {},
  arrange?: (fake: FakeBridge) => void,
  syncImpl: () => Promise<void> = async () => {},
) {
  const fake = installFakeBridge({ storeFile: { expiry: Date.now() + 3_600_000 }, ...options });
  arrange?.(fake);
  const sent = fakeHttp();
  const seen = {
    messages: [] as (GeneralMessage | null)[],
    tokenStatus: null as StatusLine | null,
    servicesStatus: null as StatusLine | null,
    fieldErrors: {} as FieldErrors,
    auth: [] as { state: AuthState; programKnewUser: boolean }[],
    navigated: [] as string[],
  };
  const syncUserSettings = vi.fn(syncImpl);
  const ui: SignInUi = {
    setFieldErrors: (e) => (seen.fieldErrors = e),
    setMessage: (m) => seen.messages.push(m),
    setTokenStatus: (s) => (seen.tokenStatus = s),
    setServicesStatus: (s) => (seen.servicesStatus = s),
    setAuth: (state) => seen.auth.push({ state, programKnewUser: fake.loginStatus.value }),
    setUser: () => {},
    syncUserSettings,
    navigate: (path) => seen.navigated.push(path),
    store: await loadStore("store.dat"),
    wait: async () => {},
  };
  vi.spyOn(console, "warn").mockImplementation(() => {});
  const ok = await runSignIn(email, password, ui);
  return { ok, fake, sent, seen, syncUserSettings };
}

describe("sign-in", () => {
  it("signs in online: the program knows the user before the screens change, and no token is stored", async () => {
    const { ok, fake, sent, seen, syncUserSettings } = await signIn("  Dana@Example.COM ", DEMO_PASSWORD);
    expect(ok).toBe(true);
    expect(fake.calls.find((c) => c.command === "login_desktop_offline")).toEqual({ command: "login_desktop_offline", args: { email: "dana@example.com", password: DEMO_PASSWORD } });
    expect(fake.commandNames().filter((c) => !c.startsWith("plugin:"))).toEqual([
      "login_desktop_offline",
      "get_desktop_auth_status",
      "set_login_status",
      "set_access_token",
      "debug_token_status",
      "initialize_sync_service",
      "start_activity_tracking",
      "get_sync_stats",
      "get_today_total_time",
    ]);
    expect(seen.auth).toEqual([{ state: { isAuthenticated: true, loading: false }, programKnewUser: true }]);
    expect(seen.tokenStatus).toEqual({ success: true, text: "Token stored successfully" });
    expect(seen.servicesStatus).toEqual({ success: false, text: "Partial service initialization" });
    expect(syncUserSettings).toHaveBeenCalledOnce();
    expect(sent.map((r) => r.url)).toEqual(["/logs/attendance/heartbeat"]);
    expect(seen.navigated).toEqual(["/"]);

    const token = fake.keyringToken!;
    expect(Object.keys(fake.storeFile).sort()).toEqual(["expiresIn", "expiry", "tokenType", "user"]);
    expect(JSON.stringify([fake.storeFile, { ...localStorage }, document.cookie])).not.toContain(token);
    expect(JSON.parse(localStorage.getItem("authData")!)).toMatchObject({ userId: 42, userEmail: "dana@example.com" });
    expect(Number(localStorage.getItem("tokenExpiresAt"))).toBeGreaterThan(Date.now());
  });

  it.each([
    ["partial, as the service often sends them", DEMO_USER.organisationSettings, null],
    ["complete", COMPLETE_SETTINGS, COMPLETE_SETTINGS],
  ])("hands the organisation's settings to the program only when whole: %s", async (_name, settings, sent) => {
    const account = { password: DEMO_PASSWORD, user: { ...DEMO_USER, organisationSettings: settings } };
    const { ok, fake } = await signIn(DEMO_USER.email, DEMO_PASSWORD, { accounts: [account] });
    expect(ok).toBe(true);
    expect(fake.loginStatus).toMatchObject({ value: true, user: { id: "42", user_id: 42, organisation_id: 3, organization_settings: sent } });
  });

  it("fails on screen and keeps nothing of the session when the program refuses the user", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { ok, fake, seen } = await signIn(DEMO_USER.email, DEMO_PASSWORD, {}, (f) => (f.refusesUsers = true));
    expect(ok).toBe(false);
    expect(seen.messages.at(-1)).toEqual({ text: "Something went wrong. Please try again or contact support if the issue persists.", category: "server" });
    expect(seen.auth).toEqual([]);
    expect(seen.navigated).toEqual([]);
    expect(seen.tokenStatus).toBeNull();
    expect(fake.loginStatus.value).toBe(false);
    expect(fake.calls.filter((c) => c.command === "set_login_status").at(-1)?.args).toEqual({ value: false, user: null });
    expect(fake.commandNames()).not.toContain("set_access_token");
    expect(Object.keys(fake.storeFile)).toEqual(["expiry"]);
    expect({ ...localStorage }).toEqual({});
  });

  it.each([
    ["an empty access token", { access_token: "" }],
    ["an empty refresh token", { refresh_token: "" }],
  ])("refuses a sign-in reply with %s and keeps nothing of it", async (_name, change) => {
    const reply = { success: true, mode: "online", user: DEMO_USER, access_token: "eyJ.a.b", refresh_token: "r", expires_in: 3600 };
    const { ok, fake, seen } = await signIn(DEMO_USER.email, DEMO_PASSWORD, {}, (f) =>
      f.on("login_desktop_offline", () => ({ ...reply, ...change })),
    );
    expect(ok).toBe(false);
    expect(seen.messages.at(-1)).toEqual({
      text: "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support.",
      category: "server",
    });
    expect(seen.auth).toEqual([]);
    expect(seen.navigated).toEqual([]);
    expect(fake.commandNames().filter((c) => !c.startsWith("plugin:"))).toEqual(["login_desktop_offline"]);
    expect(fake.loginStatus.value).toBe(false);
    expect(Object.keys(fake.storeFile)).toEqual(["expiry"]);
    expect({ ...localStorage }).toEqual({});
  });

  // The lifetime only dates the page's copy of the session: the tokens are good whatever it says.
  it.each(TOKEN_LIFETIMES)("signs in with a stated lifetime of %s, dating the session by one it can use", async (_name, stated, usable) => {
    const now = 1_800_000_000_000;
    vi.spyOn(Date, "now").mockReturnValue(now);
    const reply = { success: true, mode: "online", user: DEMO_USER, access_token: "eyJ.a.b", refresh_token: "r", expires_in: stated };
    const { ok, fake, seen } = await signIn(DEMO_USER.email, DEMO_PASSWORD, {}, (f) => f.on("login_desktop_offline", () => reply));
    expect(ok).toBe(true);
    expect(seen.navigated).toEqual(["/"]);
    expect(fake.loginStatus.value).toBe(true);
    expect(fake.storeFile).toMatchObject({ expiresIn: usable, expiry: now + usable * 1000 });
    expect(localStorage.getItem("tokenExpiresAt")).toBe(String(now + usable * 1000));
    expect(lifetimeWarnings(vi.mocked(console.warn))).toHaveLength(stated === usable ? 0 : 1);
  });

  it("signs the previous account out of the program when another one signs in", async () => {
    const other = { ...DEMO_USER, email: "someone@example.com" };
    const { fake } = await signIn("dana@example.com", DEMO_PASSWORD, {}, (f) =>
      f.on("get_desktop_auth_status", () => ({ success: true, mode: "online", user: other, access_token: "x", refresh_token: "y", expires_in: 60 })),
    );
    expect(fake.commandNames()).toContain("logout_desktop");
  });

  it("signs in offline without services, settings sync or heartbeat", async () => {
    const { ok, fake, sent, seen, syncUserSettings } = await signIn(DEMO_USER.email, DEMO_PASSWORD, { online: false, session: DEMO_USER.email });
    expect(ok).toBe(true);
    expect(seen.messages.at(-1)).toEqual({ text: "Logged in offline - Some features may be limited until you reconnect.", category: "network" });
    expect(seen.servicesStatus).toEqual({ success: false, text: "Offline mode - Sync disabled until reconnection" });
    for (const command of ["initialize_sync_service", "start_activity_tracking", "get_sync_stats", "get_desktop_auth_status"])
      expect(fake.commandNames()).not.toContain(command);
    expect(syncUserSettings).not.toHaveBeenCalled();
    expect(sent).toEqual([]);
  });

  it.each([
    ["wrong password", DEMO_USER.email, "nope-nope", "Incorrect email or password. Please try again."],
    ["unknown account", "ghost@example.com", DEMO_PASSWORD, "No account found with that email. Please check your email or contact your administrator."],
  ])("shows the classified error for a %s and stays signed out", async (_name, email, password, message) => {
    const { ok, seen, fake } = await signIn(email, password);
    expect(ok).toBe(false);
    expect(seen.messages.at(-1)).toEqual({ text: message, category: "auth" });
    expect(seen.auth).toEqual([]);
    expect(seen.tokenStatus).toBeNull();
    expect(fake.loginStatus.value).toBe(false);
  });

  it.each([
    ["without an access token", { access_token: undefined }],
    ["with a user id as text", { user: { ...DEMO_USER, userId: "42" } }],
    ["in an unknown mode", { mode: "cached" }],
  ])("fails on screen and keeps nothing when the program's reply comes %s", async (_name, change) => {
    const { ok, seen, fake } = await signIn(DEMO_USER.email, DEMO_PASSWORD, {}, (f) =>
      f.on("login_desktop_offline", () => ({ success: true, mode: "online", user: DEMO_USER, access_token: "eyJa.b.c", refresh_token: "r", expires_in: 3600, ...change })),
    );
    expect(ok).toBe(false);
    expect(seen.messages.at(-1)).toEqual({ text: "Something went wrong. Please try again or contact support if the issue persists.", category: "server" });
    expect(seen.auth).toEqual([]);
    expect(fake.commandNames().filter((c) => !c.startsWith("plugin:"))).toEqual(["login_desktop_offline"]);
    expect({ ...localStorage }).toEqual({});
  });

  it("refuses a short password without calling the program", async () => {
    const { ok, fake, seen } = await signIn(DEMO_USER.email, "12345");
    expect(ok).toBe(false);
    expect(seen.fieldErrors).toEqual({ password: "Password must be at least 6 characters long" });
    expect(fake.calls.filter((c) => !c.command.startsWith("plugin:"))).toEqual([]);
  });

  it("tells about a failed settings sync and still finishes", async () => {
    const { ok, seen } = await signIn(DEMO_USER.email, DEMO_PASSWORD, {}, undefined, () => Promise.reject(new Error("offline")));
    expect(ok).toBe(true);
    expect(seen.messages.at(-1)).toEqual({ text: "Settings sync failed. Some features may not work correctly.", category: "server" });
    expect(seen.navigated).toEqual(["/"]);
  });
});
