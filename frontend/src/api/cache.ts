// Responses of "/me", projects and breaks are kept by the program per user,
// so the page can show them offline or when the service fails.
import { errorText, invoke, invokeChecked } from "../bridge/bridge";
import { cachedBodyReply, networkStatusSchema } from "../bridge/replies";
import { authDataSchema } from "../state/records";
import { KEYS, readJson } from "../state/storage";
import { logRequestError } from "./apiClient";
import { replyTooLarge } from "./replySize";

export type CacheName = "me" | "projects" | "breaks";

export interface CachedResponse<T> {
  data: T;
  source: "api" | "cache";
  cached: true;
}

export async function isApiReachable(): Promise<boolean> {
  try {
    return (await invokeChecked("test_network_status", networkStatusSchema))?.api_reachable === true;
  } catch {
    return false;
  }
}

export function getStoredUserId(): number | string | undefined {
  return readJson(KEYS.authData, authDataSchema)?.userId;
}

export async function fetchWithCache<T>(
  name: CacheName,
  request: () => Promise<{ data: T }>,
  options: { userId?: number | string } = {},
): Promise<CachedResponse<T>> {
  const userId = options.userId ?? getStoredUserId();
  if (userId === undefined) throw new Error("User ID not found - user may not be logged in");

  if (await isApiReachable()) {
    try {
      const { data } = await request();
      try {
        await invoke(`save_${name}_cache`, { userId: Number(userId), jsonData: JSON.stringify(data) });
      } catch (error) {
        console.warn(`⚠️ Failed to cache ${name}:`, errorText(error));
      }
      return { data, source: "api", cached: true };
    } catch (error) {
      // A reply too large to read is the service's answer, not an outage: an
      // older copy would hide it, so it is reported as it is.
      if (replyTooLarge(error)) throw error;
      logRequestError(`Request for ${name} failed, trying the cache`, error);
    }
  }

  try {
    const text = await invokeChecked(`get_${name}_cache`, cachedBodyReply, { userId: Number(userId) });
    if (!text) throw new Error(`No cached data available for ${name}. Please connect to the internet.`);
    return { data: JSON.parse(text) as T, source: "cache", cached: true };
  } catch (error) {
    throw new Error(`Failed to load ${name}: ${errorText(error)}`, { cause: error });
  }
}
