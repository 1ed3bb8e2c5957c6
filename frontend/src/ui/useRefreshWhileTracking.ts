import { useEffect, useRef } from "react";

// While tracking, what the service has received grows with each sync: what it says is fetched again this often.
const REFRESH_MS = 60_000;

/** Calls `refresh` every minute while tracking, and once when tracking stops. */
export function useRefreshWhileTracking(refresh: () => void, tracking: boolean) {
  const was = useRef(tracking);
  useEffect(() => {
    if (was.current && !tracking) refresh();
    was.current = tracking;
    if (!tracking) return;
    const timer = setInterval(refresh, REFRESH_MS);
    return () => clearInterval(timer);
  }, [tracking, refresh]);
}
