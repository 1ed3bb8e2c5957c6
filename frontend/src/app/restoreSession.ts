// Start-up: decide whether this window is signed in before any route shows.
import { errorText, currentWindowLabel, invokeChecked } from "../bridge/bridge";
import { flagReply } from "../bridge/replies";
import { setAccessToken } from "../api/accessToken";
import { AuthService } from "../api/authService";
import { sendHeartbeatWithTodayTotal } from "../api/heartbeat";
import { signInProgram } from "../api/loginStatus";
import { getStoredUserId } from "../api/cache";
import { checkBreakOnStartup } from "../timer/startupBreak";
import type { AuthState } from "../state/atoms";
import { authDataSchema, type StoredUser } from "../state/records";
import { KEYS, parseStored, readText, removeKeys } from "../state/storage";
import { sleep } from "../time/sleep";

export interface RestoreDeps {
  setAuth: (value: AuthState) => void;
  setUser: (value: StoredUser) => void;
  wait?: (ms: number) => Promise<void>;
}

export async function restoreSession({ setAuth, setUser, wait = sleep }: RestoreDeps): Promise<void> {
  const signedOut = () => setAuth({ isAuthenticated: false, loading: false });
  // The countdown window only ever shows the countdown; it never signs in.
  if (currentWindowLabel() === "countdown") return signedOut();

  const text = readText(KEYS.authData);
  if (text === null) return signedOut();
  try {
    const record = parseStored(text, authDataSchema);

    // The token is asked from the program, which keeps it in the secret store.
    const status = await AuthService.status();
    if (!status.success || !status.accessToken) throw new Error("no stored session");
    // Signed in only when the program holds the user too.
    await signInProgram(record, status.accessToken);
    setAccessToken(status.accessToken);

    setUser({
      userId: record.userId,
      userName: record.userName ?? "",
      userEmail: record.userEmail ?? "",
      organisation: record.organisation ?? "",
      accessLevel: record.accessLevel ?? "",
      userTimezone: record.userTimezone ?? null,
      organisationId: record.organisationId ?? null,
      organisationSettings: record.organisationSettings ?? null,
    });
    setAuth({ isAuthenticated: true, loading: false });
    // The program now holds the user whose break may have outlived the last run.
    void checkBreakOnStartup();

    await wait(500);
    void sendHeartbeatWithTodayTotal();
  } catch (error) {
    console.warn("⚠️ Session not restored:", errorText(error));
    removeKeys(KEYS.authData);
    setAccessToken(null);
    signedOut();
  }
}

/**
 * Hands the profile's settings to the program after a restore. The profile is
 * asked of the service first and read from the program's cache only when the
 * service cannot answer, so an expired cache must not keep the settings (and
 * with them screenshots and recording) from the program. The countdown window
 * shares local storage with the main window but makes no service calls of its
 * own.
 */
export async function loadCachedSettings(syncUserSettings: () => Promise<void>): Promise<void> {
  if (currentWindowLabel() !== "main") return;
  const userId = getStoredUserId();
  if (userId === undefined) return;
  try {
    const args = { userId: Number(userId) };
    const [me, projects, breaks] = await Promise.all([
      invokeChecked("is_me_cache_valid", flagReply, args),
      invokeChecked("is_projects_cache_valid", flagReply, args),
      invokeChecked("is_breaks_cache_valid", flagReply, args),
    ]);
    console.log(`🗄️ Cached responses valid: me ${me}, projects ${projects}, breaks ${breaks}`);
  } catch (error) {
    console.error("❌ Failed to load cached settings:", errorText(error));
  }
  await syncUserSettings().catch((error) => console.error("❌ Settings sync failed:", errorText(error)));
}
