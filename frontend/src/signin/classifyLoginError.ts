// Sorts the program's sign-in failure texts into what the user is told.
import { STORE_UNAVAILABLE } from "../api/loginStatus";
import { errorText } from "../bridge/bridge";

export type MessageCategory = "account" | "auth" | "validation" | "network" | "server";

export interface ClassifiedError {
  category: MessageCategory;
  message: string;
}

/** How the program's refusal of a sign-in reply it could not parse begins. */
const UNREADABLE_REPLY = "failed to parse response: ";

const includesAny = (text: string, parts: string[]) => parts.some((part) => text.includes(part));

export function classifyLoginError(error: unknown): ClassifiedError {
  const original = errorText(error);
  // Only the person can fix a store the program cannot open: say what and where.
  if (original.includes(STORE_UNAVAILABLE)) return { category: "server", message: original };
  const t = original.toLowerCase();
  // The service answered with something the program could not read: the
  // reader's words that follow quote the reply, so they must not be taken
  // for a password or network fault below.
  if (t.startsWith(UNREADABLE_REPLY))
    return {
      category: "server",
      message: "The service's reply could not be read, so you were not signed in. Please try again later or contact support.",
    };
  const statusMatch = /login failed \((\d{3})[^)]*\)/.exec(t);
  const n = statusMatch ? Number(statusMatch[1]) : null;
  const auth = (message: string): ClassifiedError => ({ category: "auth", message });

  if (t.includes("incorrect password") || (n === 401 && !includesAny(t, ["deactivated", "archived", "not found"])))
    return auth("Incorrect email or password. Please try again.");
  if (n === 404 || (n === 401 && t.includes("not found")) || t.includes("account not found"))
    return auth("No account found with that email. Please check your email or contact your administrator.");
  if (includesAny(t, ["deactivated", "archived", "account_deactivated"]))
    return {
      category: "account",
      message: "Your account has been deactivated. Please contact your administrator to regain access.",
    };
  if (n === 403 && t.includes("desktop_access_restricted"))
    return auth("Desktop access is restricted for your account. Please use the web application instead.");
  if (n === 403 && t.includes("web_access_restricted"))
    return auth("There may be a configuration issue with your desktop access. Please contact your administrator.");
  if (n === 403) return auth("Access denied. You don't have permission to use this application.");
  if (n === 429 || t.includes("too many"))
    return auth("Too many login attempts. Please wait a few minutes before trying again.");
  if (n === 400) return { category: "validation", message: "Please check your email and password and try again." };
  if (n === 500 || n === 503)
    return { category: "server", message: "The server is experiencing issues. Please try again in a few moments." };
  if (t.includes("no cached session"))
    return {
      category: "network",
      message: "You're offline and have no saved session. Please connect to the internet to log in.",
    };
  if (t.includes("offline session needs to be refreshed"))
    return {
      category: "network",
      message:
        "Your offline session needs to be refreshed. Please connect to the internet and log in once to continue.",
    };
  if (t.includes("session expired"))
    return auth("Your session has expired. Please connect to the internet and sign in again.");
  if (t.includes("no cached profile"))
    return {
      category: "network",
      message:
        "You're offline and this account has never been used on this device. Please connect to the internet to log in.",
    };
  // Only a request that got no reply is blamed on the network; the web
  // engine's own idea of being offline (no default route) says nothing of a
  // service that has just answered.
  if (includesAny(t, ["unable to login", "internet connection", "api request failed", "network error", "connection refused"]))
    return {
      category: "network",
      message: "Unable to reach the server. Please check your internet connection and try again.",
    };
  if (includesAny(t, ["invalid sign-in reply", "expiry in sign-in reply", "missing accesstoken", "missing refreshtoken"]))
    return {
      category: "server",
      message: "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support.",
    };
  if (includesAny(t, ["keyring", "token storage", "failed to save tokens"]))
    return { category: "server", message: "Failed to save your session securely. Please try signing in again." };
  return {
    category: "server",
    message: "Something went wrong. Please try again or contact support if the issue persists.",
  };
}
