import { useCallback, useEffect, useState } from "react";
import { errorText, invokeChecked } from "../bridge/bridge";
import { networkStatusSchema } from "../bridge/replies";
import { useLatestRequest } from "../ui/useLatestRequest";

export interface NetworkState {
  isOnline: boolean;
  isChecking: boolean;
  responseTime: number | null;
  lastChecked: Date | null;
}

export const NETWORK_CHECK_INTERVAL_MS = 30_000;

export function useNetworkStatus() {
  const [state, setState] = useState<NetworkState>({
    isOnline: true,
    isChecking: false,
    responseTime: null,
    lastChecked: null,
  });
  // Checks may overlap (a forced check during a periodic one): only the
  // newest check's answer is applied, a late answer of an older one is dropped.
  const requests = useLatestRequest();

  const check = useCallback(async () => {
    const isLatest = requests.begin();
    setState((s) => ({ ...s, isChecking: true }));
    let next: Partial<NetworkState>;
    try {
      const status = await invokeChecked("test_network_status", networkStatusSchema);
      if (status?.error) console.warn("⚠️ Network check:", status.error);
      next = {
        isOnline: status?.is_online === true && status?.api_reachable === true,
        responseTime: status?.response_time_ms ?? null,
      };
    } catch (error) {
      console.warn("⚠️ Network check failed:", errorText(error));
      next = { isOnline: false, responseTime: null };
    }
    if (!isLatest()) return;
    setState({ ...(next as NetworkState), isChecking: false, lastChecked: new Date() });
  }, [requests]);

  useEffect(() => {
    // The first check starts on mount and shows as under way at once.
    // eslint-disable-next-line react-hooks/set-state-in-effect -- starting a request on mount is this effect's job
    void check();
    const timer = setInterval(() => void check(), NETWORK_CHECK_INTERVAL_MS);
    const onOnline = () => void check();
    const onOffline = () => {
      requests.cancel();
      setState((s) => ({ ...s, isOnline: false, isChecking: false, responseTime: null }));
    };
    window.addEventListener("online", onOnline);
    window.addEventListener("offline", onOffline);
    return () => {
      requests.cancel();
      clearInterval(timer);
      window.removeEventListener("online", onOnline);
      window.removeEventListener("offline", onOffline);
    };
  }, [check, requests]);

  return { ...state, forceCheck: check };
}
