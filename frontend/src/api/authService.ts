// Sign-in, status and refresh through the program's commands.
import { errorText, invoke } from "../bridge/bridge";
import type { LoginResponse, UserProfile } from "../bridge/replies";

export interface AuthResult {
  success: boolean;
  mode: "online" | "offline";
  user: UserProfile | null;
  accessToken: string;
  refreshToken: string;
  expiresIn: number;
  message: string | null;
}

export function toAuthResult(reply: LoginResponse): AuthResult {
  return {
    success: Boolean(reply?.success),
    mode: reply?.mode === "offline" ? "offline" : "online",
    user: reply?.user ?? null,
    accessToken: reply?.access_token ?? "",
    refreshToken: reply?.refresh_token ?? "",
    expiresIn: Number(reply?.expires_in) || 0,
    message: reply?.message ?? null,
  };
}

export const AuthService = {
  async login(email: string, password: string): Promise<AuthResult> {
    try {
      return toAuthResult(await invoke<LoginResponse>("login_desktop_offline", { email, password }));
    } catch (error) {
      throw new Error(errorText(error) || "Login failed. Please try again.");
    }
  },

  async refreshTokens(): Promise<AuthResult> {
    try {
      return toAuthResult(await invoke<LoginResponse>("refresh_desktop_tokens"));
    } catch (error) {
      console.error("❌ Token refresh failed:", errorText(error));
      throw new Error("Session expired. Please login again.");
    }
  },

  /** The stored session as the program sees it; rejects with its text ("Not logged in", "Session expired"). */
  async status(): Promise<AuthResult> {
    return toAuthResult(await invoke<LoginResponse>("get_desktop_auth_status"));
  },
};
