// The insight and help screens, each loaded with its route so that their
// charts and tables stay out of the page's first bundle.
import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from "react";
import type { InsightPath } from "../navigation/routes";

const SCREENS: Record<InsightPath, LazyExoticComponent<ComponentType>> = {
  "/analytics": lazy(() => import("../analytics/AnalyticsScreen")),
  "/snapshots": lazy(() => import("../snapshots/SnapshotsScreen")),
  "/edit-time": lazy(() => import("../editTime/EditTimeScreen")),
  "/requests": lazy(() => import("../requests/RequestsScreen")),
  "/help": lazy(() => import("../help/HelpScreen")),
};

export function InsightScreen({ path }: { path: InsightPath }) {
  const Screen = SCREENS[path];
  return (
    <Suspense fallback={<div className="p-6 text-sm text-muted-foreground">Loading...</div>}>
      <Screen />
    </Suspense>
  );
}
