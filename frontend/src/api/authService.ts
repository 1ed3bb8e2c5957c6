// Sign-in, status and refresh through the program's commands.
import { errorText, invokeChecked } from "../bridge/bridge";
import { loginResponseSchema, type LoginResponse, type UserProfile } from "../bridge/replies";

export interface AuthResult {
  success: boolean;
  mode: "online" | "offline";
  user: UserProfile | null;
  accessToken: string;
  refreshToken: string;
  expiresIn: number;
  message: string | null;
}

/** The longest access-token lifetime a sign-in may state, in seconds: a year, as the program bounds it. */
export const LONGEST_TOKEN_LIFETIME = 366 * 86_400;

/** The lifetime taken, as the program takes it, when a reply states none that can date a session: seven days. */
export const DEFAULT_TOKEN_LIFETIME = 604_800;

/**
 * The access token's lifetime an expiry may be dated by: a whole number of
 * seconds from 1 to a year. Any other value would date the session in the
 * past or beyond any real token, so it is logged once and seven days are
 * taken; the tokens themselves are good and the session goes on.
 */
export function usableLifetime(seconds: number): number {
  if (Number.isInteger(seconds) && seconds >= 1 && seconds <= LONGEST_TOKEN_LIFETIME) return seconds;
  console.warn(
    `⚠️ The token lifetime ${seconds} is not a whole number of seconds from 1 to ${LONGEST_TOKEN_LIFETIME}: ${DEFAULT_TOKEN_LIFETIME} seconds are taken`,
  );
  return DEFAULT_TOKEN_LIFETIME;
}

/** A missing reply, or one of another shape, is a failed sign-in without a message. */
export function toAuthResult(reply: LoginResponse | null): AuthResult {
  return {
    success: reply?.success ?? false,
    mode: reply?.mode ?? "online",
    user: reply?.user ?? null,
    accessToken: reply?.access_token ?? "",
    refreshToken: reply?.refresh_token ?? "",
    expiresIn: reply?.expires_in ?? 0,
    message: reply?.message ?? null,
  };
}

const authReply = (command: string, args?: Record<string, unknown>) =>
  invokeChecked(command, loginResponseSchema, args).then(toAuthResult);

export const AuthService = {
  async login(email: string, password: string): Promise<AuthResult> {
    try {
      return await authReply("login_desktop_offline", { email, password });
    } catch (error) {
      throw new Error(errorText(error) || "Login failed. Please try again.", { cause: error });
    }
  },

  async refreshTokens(): Promise<AuthResult> {
    try {
      return await authReply("refresh_desktop_tokens");
    } catch (error) {
      console.error("❌ Token refresh failed:", errorText(error));
      throw new Error("Session expired. Please login again.", { cause: error });
    }
  },

  /** The stored session as the program sees it; rejects with its text ("Not logged in", "Session expired"). */
  async status(): Promise<AuthResult> {
    return authReply("get_desktop_auth_status");
  },
};
