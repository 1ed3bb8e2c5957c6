// Signing out of the page and the program. Every step tolerates the failure
// of the ones before it; the page always ends on the sign-in screen.
import { errorText, invoke, invokeChecked, loadStore } from "../bridge/bridge";
import { breakStatusSchema, trackingStatusSchema } from "../bridge/replies";
import { endSession } from "../api/accessToken";
import { pageLoader } from "../navigation/pageLoader";
import { forgetStartupBreak } from "../timer/startupBreak";
import { KEYS, STORE_FILE, removeKeys } from "../state/storage";
import { saveSessionTime, type Totals } from "../timer/saveTime";

async function step(what: string, run: () => Promise<unknown>): Promise<void> {
  try {
    const reply = await run();
    if (reply !== undefined && reply !== null) console.log(`✅ ${what}:`, reply);
  } catch (error) {
    console.error(`❌ ${what} failed:`, errorText(error));
  }
}

/**
 * Signs out. `totals` reads the day's newest totals: the clock saves them
 * only every 30 s while it runs, so they are saved before tracking stops.
 */
export async function logout(resetAtoms: () => void, totals: () => Totals): Promise<void> {
  try {
    const newest = totals();
    if (newest.totalTrackedSeconds > 0) await step("Saving today's time", () => saveSessionTime(newest));
    endSession();
    // The day is closed and delivered while the session still holds its
    // tokens; only then are they cleared (the sync needs them).
    // An open break is closed first: stopping tracking would leave its row open.
    await step("Ending the open break", async () => {
      const status = await invokeChecked("get_break_status", breakStatusSchema);
      if (status?.on_break) return invoke("end_break_tracking");
    });
    await step("stop_tracking_users_activity", async () => {
      const flags = await invokeChecked("get_tracking_status", trackingStatusSchema);
      if (flags?.active) return invoke("stop_tracking_users_activity");
    });
    await step("Final sync", () => invoke("perform_silent_sync"));

    removeKeys(KEYS.userSettings, KEYS.currentlyTrackingState, KEYS.token, KEYS.tokenExpiresAt, KEYS.authData, KEYS.lastRoute);
    await step("Clearing the store file", async () => {
      const store = await loadStore(STORE_FILE);
      for (const key of ["accessToken", "refreshToken", "expiry", "user"]) await store.delete(key);
      await store.save();
    });
    await step("clear_access_token", () => invoke("clear_access_token"));
    await step("set_login_status", () => invoke("set_login_status", { value: false, user: null }));
    forgetStartupBreak();
    resetAtoms();
  } catch (error) {
    console.error("❌ Logout failed:", errorText(error));
  } finally {
    pageLoader.load("/signin");
  }
}
