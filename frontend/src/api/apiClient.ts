// The shared HTTP client for the service's REST API: bearer token from
// memory, a refresh shortly before expiry and one resend after a 401. All
// refreshes of one page share a single in-flight request.
import axios, { type InternalAxiosRequestConfig } from "axios";
import { z } from "../zod";
import { errorText, loadStore, serviceApiBase } from "../bridge/bridge";
import { pageLoader } from "../navigation/pageLoader";
import { STORE_FILE } from "../state/storage";
import { getAccessToken, sessionEnded } from "./accessToken";
import { AuthService } from "./authService";
import { refuseOversizedReply } from "./replySize";
import { serviceTransport } from "./serviceTransport";
import { clearSessionLayers, updateAllStorageLayers } from "./storageLayers";

const REFRESH_MARGIN_MINUTES = 5;

export const apiClient = axios.create({ adapter: serviceTransport });

// Every reply's size is checked again before the default step parses it.
apiClient.defaults.transformResponse = [refuseOversizedReply, ...[axios.defaults.transformResponse ?? []].flat()];

/** True when the stored expiry is missing, unreadable or less than five minutes away. */
export async function isTokenExpiringSoon(): Promise<boolean> {
  try {
    const store = await loadStore(STORE_FILE);
    const expiry = await store.get("expiry", z.number());
    if (expiry === undefined) return true;
    return (expiry - Date.now()) / 60_000 < REFRESH_MARGIN_MINUTES;
  } catch {
    return true;
  }
}

export const SIGNED_OUT = "Signed out";

export async function resolveAccessToken(): Promise<string> {
  const token = getAccessToken();
  if (token) return token;
  if (sessionEnded()) throw new Error(SIGNED_OUT);
  let recovered;
  try {
    recovered = await AuthService.refreshTokens();
  } catch {
    throw new Error("Access token not found and recovery failed. Please login again.");
  }
  if (recovered.success && recovered.accessToken) {
    await updateAllStorageLayers(recovered);
    return recovered.accessToken;
  }
  throw new Error("Access token not found");
}

async function refreshAccessToken(): Promise<string> {
  if (sessionEnded()) throw new Error(SIGNED_OUT);
  try {
    const result = await AuthService.refreshTokens();
    if (!result?.success) throw new Error("Token refresh failed");
    await updateAllStorageLayers(result);
    return result.accessToken;
  } catch (error) {
    await clearSessionLayers();
    pageLoader.load("/signin");
    throw error;
  }
}

let refreshInFlight: Promise<string> | null = null;

/** Joins the refresh in flight, or starts it. */
export function sharedRefresh(): Promise<string> {
  refreshInFlight ??= refreshAccessToken().finally(() => {
    refreshInFlight = null;
  });
  return refreshInFlight;
}

/** Forgets the refresh in flight: for tests, whose bridge may go away before it is answered. */
export function forgetSharedRefresh(): void {
  refreshInFlight = null;
}

/** A request for the log: method and path only, never headers, query strings or bodies. */
export function describeRequest(config?: { method?: string; url?: string }): string {
  const path = (config?.url ?? "").split(/[?#]/)[0];
  return `${(config?.method ?? "get").toUpperCase()} ${path}`;
}

type RetriableConfig = InternalAxiosRequestConfig & { _retried?: boolean };

apiClient.interceptors.request.use(async (config) => {
  config.baseURL = serviceApiBase();
  try {
    if (await isTokenExpiringSoon()) await sharedRefresh();
    const token = await resolveAccessToken();
    config.headers.set("Authorization", `Bearer ${token}`);
  } catch (error) {
    const message = errorText(error);
    console.error(`❌ Could not authorise ${describeRequest(config)}:`, message);
    if (message.includes("Access token not found")) pageLoader.load("/signin");
  }
  return config;
});

apiClient.interceptors.response.use(undefined, async (error: unknown) => {
  if (!axios.isAxiosError(error)) throw error;
  const config = error.config as RetriableConfig | undefined;
  if (error.response?.status !== 401 || !config || config._retried || sessionEnded()) throw error;
  config._retried = true;
  let token: string;
  try {
    token = await sharedRefresh();
  } catch (refreshError) {
    console.error(`❌ Refresh after 401 failed for ${describeRequest(config)}:`, errorText(refreshError));
    pageLoader.load("/signin");
    throw refreshError;
  }
  config.headers.set("Authorization", `Bearer ${token}`);
  return apiClient(config);
});

/** Logs a failed request without its headers, query or body. */
export function logRequestError(what: string, error: unknown): void {
  if (axios.isAxiosError(error)) {
    const status = error.response?.status ?? "no reply";
    console.error(`❌ ${what}: ${describeRequest(error.config)} → ${status} ${error.message}`);
  } else {
    console.error(`❌ ${what}:`, errorText(error));
  }
}
