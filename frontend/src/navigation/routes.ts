// The paths of the page's screens: the route table in app/ serves them, and
// the layout's navigation and the sign-in follow them.
import { KEYS, readText } from "../state/storage";

// The insight and help screens, each loaded with its route; the route table's
// map of them is typed by this list, so the two cannot part.
export const INSIGHT_PATHS = ["/analytics", "/snapshots", "/edit-time", "/requests", "/help"] as const;
export type InsightPath = (typeof INSIGHT_PATHS)[number];

// Screens of the signed-in layout that exist so far. A screen's route in App
// and its path here land together; navigation entries of the others stay
// disabled until then.
export const LAYOUT_PATHS: readonly string[] = ["/", "/settings", ...INSIGHT_PATHS];

// Paths the route table serves; the catch-all only follows a stored route
// that is one of them, so a stale value cannot redirect to itself forever.
export const ROUTE_PATHS: readonly string[] = ["/signin", "/forgot-password", "/countdown", ...LAYOUT_PATHS];

/** The stored route when it is one of `paths`, else "/". */
export function storedRouteOrHome(paths: readonly string[] = ROUTE_PATHS): string {
  const stored = readText(KEYS.lastRoute);
  return stored && paths.includes(stored) ? stored : "/";
}
