import { useAtomValue } from "jotai";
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
  if (auth.loading) return <Loading />;
  if (!auth.isAuthenticated) return <Navigate to="/signin" replace state={{ from: location }} />;
  return <Outlet />;
}

export function PublicOnlyRoute() {
  const auth = useAtomValue(authAtom);
  const location = useLocation();
  if (auth.loading) return <Loading />;
  if (auth.isAuthenticated) return <Navigate to="/" replace state={{ from: location }} />;
  return <Outlet />;
}
