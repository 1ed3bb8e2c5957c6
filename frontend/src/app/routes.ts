import { KEYS, readText } from "../state/storage";

// Paths the route table serves; the catch-all only follows a stored route
// that is one of them, so a stale value cannot redirect to itself forever.
export const ROUTE_PATHS = ["/signin", "/forgot-password", "/countdown", "/"] as const;

export function storedRouteOrHome(): string {
  const stored = readText(KEYS.lastRoute);
  return stored && (ROUTE_PATHS as readonly string[]).includes(stored) ? stored : "/";
}
