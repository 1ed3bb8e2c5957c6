import { useAtomValue } from "jotai";
import { Suspense } from "react";
import { LayoutSkeleton } from "../layout/LayoutSkeleton";
import { Navigate, Outlet, useLocation } from "react-router-dom";
import { useTimeTrackReminder } from "../notify/useTimeTrackReminder";
import { authAtom } from "../state/atoms";

function Loading() {
  return <div className="p-6 text-sm text-muted-foreground">Loading...</div>;
}

export function ProtectedRoute() {
  const auth = useAtomValue(authAtom);
  const location = useLocation();
  useTimeTrackReminder();
  if (auth.loading) return <LayoutSkeleton />;
  if (!auth.isAuthenticated) return <Navigate to="/signin" replace state={{ from: location }} />;
  // Anything the signed-in screens wait for on their first render shows the layout's shape, not a blank page.
  return (
    <Suspense fallback={<LayoutSkeleton />}>
      <Outlet />
    </Suspense>
  );
}

export function PublicOnlyRoute() {
  const auth = useAtomValue(authAtom);
  const location = useLocation();
  if (auth.loading) return <Loading />;
  // The move to the signed-in screens renders them before it shows them: meanwhile their shape shows, not a blank page.
  if (auth.isAuthenticated)
    return (
      <>
        <Navigate to="/" replace state={{ from: location }} />
        <LayoutSkeleton />
      </>
    );
  return <Outlet />;
}
