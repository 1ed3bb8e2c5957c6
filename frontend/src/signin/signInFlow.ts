// What happens after "Sign in" is pressed, apart from drawing the screen.
import { errorText, invoke, invokeChecked, type Store } from "../bridge/bridge";
import { textReply } from "../bridge/replies";
import { setAccessToken } from "../api/accessToken";
import { AuthService, usableLifetime, type AuthResult } from "../api/authService";
import { sendHeartbeatWithTodayTotal } from "../api/heartbeat";
import { signInProgram } from "../api/loginStatus";
import type { AuthState } from "../state/atoms";
import { authDataFrom, storedUserFrom, type StoredUser } from "../state/records";
import { KEYS, writeText } from "../state/storage";
import { classifyLoginError, type MessageCategory } from "./classifyLoginError";
import { checkSignInSchema, validateSignIn, type FieldErrors } from "./validation";
import { sleep } from "../time/sleep";
import { storedRouteOrHome } from "../navigation/routes";

export interface StatusLine {
  success: boolean;
  text: string;
}

export interface GeneralMessage {
  text: string;
  category: MessageCategory;
}

export interface SignInUi {
  setFieldErrors(errors: FieldErrors): void;
  setMessage(message: GeneralMessage | null): void;
  setTokenStatus(status: StatusLine | null): void;
  setServicesStatus(status: StatusLine | null): void;
  setAuth(value: AuthState): void;
  setUser(value: StoredUser): void;
  syncUserSettings(): Promise<void>;
  /** Goes to the path unless the screen has already been left. */
  navigate(path: string): void;
  store: Store | null;
  wait?: (ms: number) => Promise<void>;
}

const hasErrors = (errors: FieldErrors) => Boolean(errors.email || errors.password);

function logFailure(step: string) {
  return (error: unknown) => console.warn(`⚠️ ${step}:`, errorText(error));
}

async function verifyTokenStorage(ui: SignInUi): Promise<void> {
  try {
    const report = await invokeChecked("debug_token_status", textReply);
    ui.setTokenStatus(
      report?.includes("✅") && report.includes("Keyring token found")
        ? { success: true, text: "Token stored successfully" }
        : { success: false, text: "Token storage verification failed" },
    );
  } catch (error) {
    ui.setTokenStatus({ success: false, text: `Verification failed: ${errorText(error)}` });
  }
}

async function initializeDesktopServices(ui: SignInUi): Promise<void> {
  try {
    await invoke("initialize_sync_service").catch(logFailure("initialize_sync_service"));
    await invoke("start_activity_tracking").catch(logFailure("start_activity_tracking"));
    try {
      await invoke("get_sync_stats");
      ui.setServicesStatus({ success: true, text: "Desktop services initialized" });
    } catch (error) {
      logFailure("get_sync_stats")(error);
      ui.setServicesStatus({ success: false, text: "Partial service initialization" });
    }
  } catch (error) {
    ui.setServicesStatus({ success: false, text: `Service init failed: ${errorText(error)}` });
  }
}

async function saveSession(result: AuthResult, user: StoredUser, store: Store | null): Promise<void> {
  const lifetime = usableLifetime(result.expiresIn);
  const expiry = Date.now() + lifetime * 1000;
  writeText(KEYS.tokenExpiresAt, String(expiry));
  setAccessToken(result.accessToken);
  if (store) {
    try {
      await store.set("expiresIn", lifetime);
      await store.set("tokenType", "Bearer");
      await store.set("user", user);
      await store.set("expiry", expiry);
      await store.save();
    } catch (error) {
      logFailure("Failed to write the store file")(error);
    }
  }
  writeText(KEYS.authData, JSON.stringify(authDataFrom(user)));
}

/**
 * What makes a sign-in reply unusable, in the program's own words for such a
 * reply: an empty token signs in a session no request can use.
 */
export function sessionReplyProblem(result: AuthResult): string | null {
  if (!result.accessToken) return "Invalid sign-in reply: accessToken is empty";
  if (!result.refreshToken) return "Invalid sign-in reply: refreshToken is empty";
  return null;
}

/** Runs one sign-in; resolves true when the user is signed in. */
export async function runSignIn(emailInput: string, password: string, ui: SignInUi): Promise<boolean> {
  const wait = ui.wait ?? sleep;
  ui.setMessage(null);
  ui.setTokenStatus(null);
  ui.setServicesStatus(null);
  ui.setFieldErrors({});

  let errors = validateSignIn(emailInput, password);
  const email = emailInput.trim().toLowerCase();
  if (!hasErrors(errors)) errors = checkSignInSchema(email, password);
  if (hasErrors(errors)) {
    ui.setFieldErrors(errors);
    return false;
  }

  try {
    const result = await AuthService.login(email, password);
    if (!result.success || !result.user) throw new Error(result.message || "Login failed. Please try again.");
    // Nothing of a hollow session is kept or handed to the program.
    const problem = sessionReplyProblem(result);
    if (problem) throw new Error(problem);
    const offline = result.mode === "offline";

    if (offline) {
      ui.setMessage({
        text: "Logged in offline - Some features may be limited until you reconnect.",
        category: "network",
      });
    } else {
      try {
        const status = await AuthService.status();
        if (status.success && status.user && status.user.email.toLowerCase() !== email)
          await invoke("logout_desktop");
      } catch (error) {
        logFailure("Account check failed")(error);
      }
    }

    // The program must hold the user before the page keeps anything of the
    // session or shows a signed-in screen; a refusal fails the sign-in here.
    const user = storedUserFrom(result.user);
    await signInProgram(user, result.accessToken);

    await invoke("set_access_token", { accessToken: result.accessToken }).catch(logFailure("set_access_token"));
    await verifyTokenStorage(ui);
    await saveSession(result, user, ui.store);

    ui.setAuth({ isAuthenticated: true, loading: false });
    ui.setUser(user);

    if (offline) {
      ui.setServicesStatus({ success: false, text: "Offline mode - Sync disabled until reconnection" });
    } else {
      for (let step = 0; step < 4; step++) await wait(200);
      await initializeDesktopServices(ui);
      try {
        await ui.syncUserSettings();
      } catch {
        ui.setMessage({ text: "Settings sync failed. Some features may not work correctly.", category: "server" });
      }
      await sendHeartbeatWithTodayTotal();
    }
    ui.navigate(storedRouteOrHome());
    return true;
  } catch (error) {
    const classified = classifyLoginError(error);
    ui.setMessage({ text: classified.message, category: classified.category });
    ui.setTokenStatus(null);
    ui.setServicesStatus(null);
    return false;
  }
}
