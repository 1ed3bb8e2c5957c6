import { useCallback, useEffect, useState } from "react";
import { logRequestError } from "../api/apiClient";
import { periodOf, type CustomRange, type Period, type RangeKey } from "../insights/periods";
import { todayIn } from "../time/zonedTime";
import { getDashboard } from "./dashboardApi";
import { useLatestRequest } from "../ui/useLatestRequest";

export interface DashboardState {
  /** The reply for the range now chosen; null while it loads, after it failed, or before a range is complete. */
  reply: unknown;
  period: Period | null;
  /** The request for the range now chosen failed. */
  failed: boolean;
  reload: () => void;
}

interface Held {
  key: string;
  reply: unknown;
  period: Period;
}

const keyOf = (range: RangeKey, period: Period) => `${range}|${period.startDate}|${period.endDate}`;

/**
 * Fetches the dashboard for the range; a reply to an older request never
 * replaces a newer one, and a reply for another range is never handed out
 * as this one's, so old figures never show under a new range.
 */
export function useDashboard(userId: number | string, range: RangeKey, custom: CustomRange | null, zone: string): DashboardState {
  const [held, setHeld] = useState<Held | null>(null);
  const [failedKey, setFailedKey] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const requests = useLatestRequest();

  useEffect(() => {
    if (userId === "" || userId === null || userId === undefined) return;
    const wanted = periodOf(range, todayIn(zone), custom);
    if (!wanted) return;
    const isLatest = requests.begin();
    const key = keyOf(range, wanted);
    getDashboard(userId, { range, type: "user", ...wanted }).then(
      (response) => {
        if (!isLatest()) return;
        setHeld({ key, reply: response.data, period: wanted });
      },
      (error) => {
        if (!isLatest()) return;
        logRequestError("Failed to load dashboard", error);
        setFailedKey(key);
      },
    );
  }, [userId, range, custom, zone, attempt, requests]);

  // A reload shows loading until its reply, never what was shown before it.
  const reload = useCallback(() => {
    setHeld(null);
    setFailedKey(null);
    setAttempt((n) => n + 1);
  }, []);
  const wanted = periodOf(range, todayIn(zone), custom);
  const key = wanted ? keyOf(range, wanted) : null;
  const current = held !== null && held.key === key;
  return { reply: current ? held.reply : null, period: current ? held.period : null, failed: key !== null && failedKey === key, reload };
}
