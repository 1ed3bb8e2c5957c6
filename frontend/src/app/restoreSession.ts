// Start-up: decide whether this window is signed in before any route shows.
import { errorText, currentWindowLabel, invoke } from "../bridge/bridge";
import { setAccessToken } from "../api/accessToken";
import { AuthService } from "../api/authService";
import { sendHeartbeatWithTodayTotal } from "../api/heartbeat";
import { signInProgram } from "../api/loginStatus";
import { checkBreakOnStartup } from "./startupBreak";
import type { AuthState } from "../state/atoms";
import type { AuthData, StoredUser } from "../state/records";
import { KEYS, readJson, readText, removeKeys } from "../state/storage";

export interface RestoreDeps {
  setAuth: (value: AuthState) => void;
  setUser: (value: StoredUser) => void;
  wait?: (ms: number) => Promise<void>;
}

export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function hasUserId(record: AuthData | null): record is AuthData {
  return !!record && typeof record === "object" && record.userId !== undefined && record.userId !== null && record.userId !== "";
}

export async function restoreSession({ setAuth, setUser, wait = sleep }: RestoreDeps): Promise<void> {
  const signedOut = () => setAuth({ isAuthenticated: false, loading: false });
  // The countdown window only ever shows the countdown; it never signs in.
  if (currentWindowLabel() === "countdown") return signedOut();

  const text = readText(KEYS.authData);
  if (text === null) return signedOut();
  try {
    const record = JSON.parse(text) as AuthData | null;
    if (!hasUserId(record)) throw new Error("stored session has no user id");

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
 * Loads the profile settings when the program holds a valid "/me" cache. The
 * countdown window shares local storage with the main window but makes no
 * service calls of its own.
 */
export async function loadCachedSettings(syncUserSettings: () => Promise<void>): Promise<void> {
  if (currentWindowLabel() !== "main") return;
  const userId = readJson<AuthData>(KEYS.authData)?.userId;
  if (userId === undefined || userId === null || userId === "") return;
  try {
    const args = { userId: Number(userId) };
    const [me, projects, breaks] = await Promise.all([
      invoke<boolean>("is_me_cache_valid", args),
      invoke<boolean>("is_projects_cache_valid", args),
      invoke<boolean>("is_breaks_cache_valid", args),
    ]);
    console.log(`🗄️ Cached responses valid: me ${me}, projects ${projects}, breaks ${breaks}`);
    if (me) await syncUserSettings();
  } catch (error) {
    console.error("❌ Failed to load cached settings:", errorText(error));
  }
}
