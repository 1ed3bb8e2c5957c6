// The debug menu's own routines: token refresh reports, a forced expiry, the
// store file's contents, a token-recovery run and the response-cache reports.
// The page keeps the access token in memory only and the program keeps the
// refresh token, so these work on the in-memory token where a stored one
// would have been.
import { z } from "../zod";
import { getAccessToken, setAccessToken } from "../api/accessToken";
import { apiClient } from "../api/apiClient";
import { getStoredUserId } from "../api/cache";
import { errorText, invoke, invokeChecked, loadStore } from "../bridge/bridge";
import { flagReply, cachedBodyReply } from "../bridge/replies";
import { KEYS, removeKeys, STORE_FILE } from "../state/storage";
import { formatInstant } from "../format/dates";
import { localZone } from "../time/zonedTime";

const yes = (value: boolean) => (value ? "✅ YES" : "❌ NO");
const RULE = "━".repeat(40);

const refreshReply = z.object({
  mode: z.nullish(z.string()),
  user: z.nullish(z.object({ fullName: z.nullish(z.string()), email: z.nullish(z.string()) })),
  expires_in: z.nullish(z.number()),
  access_token: z.nullish(z.string()),
  refresh_token: z.nullish(z.string()),
});

/** R1: refresh now and report the new session without any token's value. */
export async function refreshReport(): Promise<string> {
  const reply = await invokeChecked("refresh_desktop_tokens", refreshReply);
  const expires = reply?.expires_in ?? 0;
  return [
    "✅ Token Refresh Successful!",
    "",
    `Mode: ${reply?.mode ?? ""}`,
    `User: ${reply?.user?.fullName ?? ""}`,
    `Email: ${reply?.user?.email ?? ""}`,
    `Expires In: ${expires} seconds (${(expires / 3600).toFixed(2)} hours)`,
    `Access Token Length: ${reply?.access_token?.length ?? 0} chars`,
    `Refresh Token Length: ${reply?.refresh_token?.length ?? 0} chars`,
  ].join("\n");
}

const statusReply = z.object({
  success: z.nullish(z.boolean()),
  mode: z.nullish(z.string()),
  user: z.nullish(z.object({ fullName: z.nullish(z.string()), email: z.nullish(z.string()) })),
  expires_in: z.nullish(z.number()),
  access_token: z.nullish(z.string()),
  refresh_token: z.nullish(z.string()),
  message: z.nullish(z.string()),
});

/** The `exp` claim of a token in the three-part signed form, in Unix seconds; none for any other token. */
export function tokenExpiry(token: string): number | undefined {
  const payload = token.split(".")[1];
  if (!payload) return undefined;
  try {
    const claims: unknown = JSON.parse(atob(payload.replace(/-/g, "+").replace(/_/g, "/")));
    const exp = claims && typeof claims === "object" ? (claims as { exp?: unknown }).exp : undefined;
    return typeof exp === "number" && Number.isFinite(exp) ? exp : undefined;
  } catch {
    return undefined;
  }
}

/** An instant as every screen writes one ("Dec 25, 2026, 12:06:10 AM"), on this computer's clock: these report the program here. */
export const debugTime = (ms: number) => formatInstant(ms, "dateTimeSeconds", localZone());

const dateOf = (unixSeconds: number) => debugTime(unixSeconds * 1000);

/** One token as the dialog may show it: present or not, its length and its expiry, never its text. */
function tokenLine(name: string, token: string | null | undefined, expiresAt: number | undefined): string {
  if (!token) return `${name}: ❌ Not present`;
  const expiry = expiresAt === undefined ? "expiry unknown" : `expires ${dateOf(expiresAt)}`;
  return `${name}: ✅ Present, ${token.length} chars, ${expiry}`;
}

/**
 * The session as the program holds it. A window on screen may be captured
 * and sent with a screenshot, so the tokens appear only by presence, length
 * and expiry; the command's reply itself stays as the page needs it.
 */
export async function authStatusReport(): Promise<string> {
  const reply = await invokeChecked("get_desktop_auth_status", statusReply);
  const now = Math.floor(Date.now() / 1000);
  const expiresIn = reply?.expires_in;
  return [
    "🔍 Authentication Status",
    "",
    `Signed in: ${yes(reply?.success === true)}`,
    `Mode: ${reply?.mode ?? ""}`,
    `User: ${reply?.user?.fullName ?? ""}`,
    `Email: ${reply?.user?.email ?? ""}`,
    `Expires In: ${expiresIn ?? 0} seconds`,
    tokenLine("Access Token", reply?.access_token, expiresIn === undefined || expiresIn === null ? undefined : now + expiresIn),
    tokenLine("Refresh Token", reply?.refresh_token, tokenExpiry(reply?.refresh_token ?? "")),
    ...(reply?.message ? [`Message: ${reply.message}`] : []),
  ].join("\n");
}

/** R4: refresh now and tell the outcome in an alert. */
export async function refreshAlert(): Promise<void> {
  try {
    const reply = await invokeChecked("refresh_desktop_tokens", refreshReply);
    window.alert(`Token refresh successful!\nNew expiry: ${reply?.expires_in ?? 0} seconds`);
  } catch (error) {
    window.alert(`Token refresh failed: ${errorText(error)}`);
  }
}

async function setExpiryInThePast(): Promise<{ before: number | undefined; after: number | undefined; forced: number }> {
  const store = await loadStore(STORE_FILE);
  const before = await store.get("expiry", z.number());
  const forced = Date.now() - 10_000;
  await store.set("expiry", forced);
  await store.save();
  return { before, after: await store.get("expiry", z.number()), forced };
}

/** R2: the stored expiry ten seconds in the past. */
export async function forceExpiryShort(): Promise<string> {
  await setExpiryInThePast();
  return [
    "✅ Token Expiry Force Set",
    "",
    "Token expiry has been set to the past.",
    "Wait 1 hour for auto-refresh or restart the app to trigger refresh logic.",
  ].join("\n");
}

const when = (ms: number | undefined) => (ms === undefined ? "none" : `${ms} (${debugTime(ms)})`);

/** R3: the stored expiry in the past and the page's token dropped, with a before-and-after report. */
export async function forceExpiryReport(): Promise<string> {
  const { before, after, forced } = await setExpiryInThePast();
  const store = await loadStore(STORE_FILE);
  await store.delete("accessToken");
  await store.save();
  removeKeys(KEYS.token);
  setAccessToken(null);
  const now = Date.now();
  const expired = after !== undefined && after < now;
  return [
    "✅ Token Expiry Force Set Successfully!",
    RULE,
    "⏰ CURRENT TIME:",
    `  ${when(now)}`,
    RULE,
    "BEFORE (Original Expiry):",
    `  ${when(before)}`,
    `  In the future: ${yes(before !== undefined && before > now)}`,
    `  Hours until expiry: ${before === undefined ? "n/a" : ((before - now) / 3_600_000).toFixed(2)}`,
    RULE,
    "AFTER (Forced Expiry):",
    `  ${when(after)}`,
    `  In the past: ${yes(expired)}`,
    `  Seconds since expiry: ${after === undefined ? "n/a" : Math.round((now - after) / 1000)}`,
    RULE,
    "VERIFICATION:",
    `  Stored value: ${after ?? "none"}`,
    `  Expected value: ${forced}`,
    `  Match: ${yes(after === forced)}`,
    `  Expired: ${yes(expired)}`,
    RULE,
    "📋 WHAT HAPPENS NEXT:",
    ...(expired
      ? [
          "✅ Token is NOW EXPIRED!",
          "1. Restart the app to trigger refresh",
          "2. Or wait 1 hour for auto-check",
          "3. AppInitializer will detect expired token",
          "4. Will trigger auto-refresh if online",
        ]
      : ["❌ WARNING: Token is STILL VALID!", "The force expiry did not work correctly.", "Please check the console for errors."]),
  ].join("\n");
}

const tokenLength = (value: unknown) => (typeof value === "string" ? value.length : JSON.stringify(value ?? "").length);

/** R5: every key of the store file; a token's value only by its length. */
export async function storeListing(): Promise<string> {
  try {
    const store = await loadStore(STORE_FILE);
    const pairs: Record<string, unknown> = {};
    for (const key of await store.keys()) {
      const value = await store.get(key, z.unknown());
      pairs[key] = key === "accessToken" || key === "refreshToken" ? `${tokenLength(value)} chars` : value;
    }
    return `Store Contents:\n\n${JSON.stringify(pairs, null, 2)}`;
  } catch (error) {
    throw new Error(`Store test failed: ${errorText(error)}`, { cause: error });
  }
}

/** R6: drop the page's token, make a request, and see the request recover it through a refresh. */
export async function tokenRecovery(): Promise<string> {
  try {
    const before = getAccessToken() !== null;
    setAccessToken(null);
    removeKeys(KEYS.token);
    await apiClient.get("/me").catch(() => undefined);
    const after = getAccessToken() !== null;
    return [
      "✅ Token Recovery Test Complete!",
      "",
      "BEFORE:",
      `  Access token: ${before ? "✅ EXISTS" : "❌ MISSING"}`,
      "  Refresh token: kept by the program's secret store",
      "",
      "ACTION:",
      "  1. Access token deleted from the page",
      "  2. Request made: GET /me",
      "  3. Missing token detected by the request step",
      "  4. Refresh called through AuthService",
      "  5. Storage layers updated",
      "",
      "AFTER:",
      `  Access token: ${after ? "✅ RECOVERED" : "❌ STILL MISSING"}`,
      "",
      "The recovery ran entirely in the front end,",
      "through the same refresh every request uses,",
      "without signing in again.",
    ].join("\n");
  } catch (error) {
    throw new Error(`Token recovery test failed: ${errorText(error)}`, { cause: error });
  }
}

const CACHE_TITLES = { me: "/me", projects: "Projects", breaks: "Breaks" } as const;

/** R7: validity and content of one response cache for the signed-in user. */
export async function cacheReport(name: keyof typeof CACHE_TITLES): Promise<string> {
  const userId = Number(getStoredUserId());
  const valid = await invokeChecked(`is_${name}_cache_valid`, flagReply, { userId });
  const body = await invokeChecked(`get_${name}_cache`, cachedBodyReply, { userId });
  let data = "No cached data";
  if (body) {
    try {
      data = `Cached Data:\n${JSON.stringify(JSON.parse(body), null, 2)}`;
    } catch {
      data = `Cached Data:\n${body}`;
    }
  }
  return [
    `📊 ${CACHE_TITLES[name]} Cache Status`,
    "",
    `User ID: ${userId}`,
    `Is Valid: ${yes(valid === true)}`,
    `Has Data: ${yes(Boolean(body))}`,
    "",
    data,
  ].join("\n");
}

/** R8: empties the three response caches of the signed-in user. */
export async function clearApiCaches(): Promise<string> {
  const userId = Number(getStoredUserId());
  for (const name of ["me", "projects", "breaks"]) await invoke(`clear_${name}_cache`, { userId });
  return "✅ All API caches cleared successfully";
}
