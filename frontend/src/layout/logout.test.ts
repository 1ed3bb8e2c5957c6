import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { getAccessToken, setAccessToken } from "../api/accessToken";
import { pageLoader } from "../navigation/pageLoader";
import { localDate } from "../timer/commands";
import { logout } from "./logout";

function signedIn() {
  const fake = installFakeBridge({ session: DEMO_USER.email, keyringToken: "eyJk.e.y", storeFile: { expiry: 1, user: { userId: 42 }, expiresIn: 3600 } });
  fake.tracking = { active: true, paused: true };
  setAccessToken("eyJk.e.y");
  for (const key of ["userSettings", "currentlyTrackingState", "tokenExpiresAt", "authData", "lastRoute", "sidebarState"])
    localStorage.setItem(key, "1");
  return fake;
}

describe("logout", () => {
  it("saves the day's newest time, ends an open break and stops tracking, then signs the program out", async () => {
    const fake = signedIn();
    fake.onBreak = true;
    const reset = vi.fn();
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    // The clock's last 30-second save held 1190 s; the clock shows 1214 s now.
    fake.todayTotalSeconds = 1190;
    await logout(reset, () => ({ totalTrackedSeconds: 1214, breakSeconds: 300 }));
    expect(fake.calls.find((c) => c.command === "save_current_session_time")?.args).toEqual({ seconds: 1214, breakSeconds: 300, date: localDate() });
    expect(fake.todayTotalSeconds).toBe(1214);
    expect(fake.commandNames().filter((c) => !c.startsWith("plugin:"))).toEqual([
      "save_current_session_time",
      "get_break_status",
      "end_break_tracking",
      "get_tracking_status",
      "stop_tracking_users_activity",
      "perform_silent_sync",
      "clear_access_token",
      "set_login_status",
    ]);
    expect(log).toHaveBeenCalledWith("✅ Final sync:", "Sync completed");
    expect(fake.loginStatus).toEqual({ value: false, user: null });
    expect(fake.onBreak).toBe(false);
    expect(fake.tracking.active).toBe(false);
    expect(fake.storeFile).toEqual({ expiresIn: 3600 });
    expect(Object.keys({ ...localStorage })).toEqual(["sidebarState"]);
    expect(getAccessToken()).toBeNull();
    expect(reset).toHaveBeenCalledOnce();
    expect(pageLoader.load).toHaveBeenCalledWith("/signin");
  });

  it("stops nothing when nothing is tracked", async () => {
    const fake = signedIn();
    fake.tracking = { active: false, paused: false };
    vi.spyOn(console, "log").mockImplementation(() => {});
    await logout(() => {}, () => ({ totalTrackedSeconds: 0, breakSeconds: 0 }));
    expect(fake.commandNames()).not.toContain("stop_tracking_users_activity");
    expect(fake.commandNames()).toContain("perform_silent_sync");
  });

  it("goes through every step when earlier ones fail", async () => {
    const fake = signedIn();
    for (const command of ["save_current_session_time", "get_break_status", "stop_tracking_users_activity", "clear_access_token"]) fake.fail(command, "DB pool not initialised — call db::init_db() at startup");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await logout(() => {}, () => ({ totalTrackedSeconds: 60, breakSeconds: 0 }));
    expect(fake.loginStatus.value).toBe(false);
    expect(fake.commandNames()).not.toContain("end_break_tracking");
    expect(pageLoader.load).toHaveBeenCalledWith("/signin");
  });

  it("still ends on the sign-in page in the countdown window, where the store is refused", async () => {
    installFakeBridge({ label: "countdown" });
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    await logout(() => {}, () => ({ totalTrackedSeconds: 0, breakSeconds: 0 }));
    expect(pageLoader.load).toHaveBeenCalledWith("/signin");
  });
});
