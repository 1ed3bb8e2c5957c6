import { useCallback, useEffect, useRef, useState } from "react";
import { logRequestError } from "../api/apiClient";
import { periodOf, type CustomRange, type Period, type RangeKey } from "../insights/periods";
import { getDashboard } from "./dashboardApi";

export interface DashboardState {
  reply: unknown;
  period: Period | null;
  failed: boolean;
  reload: () => void;
}

/** Fetches the dashboard for the range; a reply to an older request never replaces a newer one. */
export function useDashboard(userId: number | string, range: RangeKey, custom: CustomRange | null): DashboardState {
  const [reply, setReply] = useState<unknown>(null);
  const [period, setPeriod] = useState<Period | null>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const latest = useRef(0);

  useEffect(() => {
    if (userId === "" || userId === null || userId === undefined) return;
    const wanted = periodOf(range, new Date(), custom);
    if (!wanted) return;
    const request = ++latest.current;
    getDashboard(userId, { range, type: "user", ...wanted }).then(
      (response) => {
        if (request !== latest.current) return;
        setPeriod(wanted);
        setReply(response.data);
        setFailed(false);
      },
      (error) => {
        if (request !== latest.current) return;
        logRequestError("Failed to load dashboard", error);
        setFailed(true);
      },
    );
  }, [userId, range, custom, attempt]);

  const reload = useCallback(() => setAttempt((n) => n + 1), []);
  return { reply, period, failed, reload };
}
