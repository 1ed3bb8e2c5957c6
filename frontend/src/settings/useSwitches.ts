import { useCallback, useEffect, useState } from "react";
import { errorText, invoke, invokeChecked } from "../bridge/bridge";
import { flagReply } from "../bridge/replies";
import { FLAG_PREFIXES, readFlag, writeFlag } from "./preferences";
import { useLatestRequest } from "../ui/useLatestRequest";

/**
 * The user's switches for this computer. Launch at sign-in is the program's
 * autostart entry, asked for on mount; auto-start tracking needs it, so it
 * goes off with it.
 */
export function useSwitches(userId: string) {
  const [notify, setNotifyState] = useState(() => readFlag(FLAG_PREFIXES.notifyWhenTrackingStarts, userId));
  const [autoStart, setAutoStartState] = useState(() => readFlag(FLAG_PREFIXES.autoStartTracking, userId));
  const [launch, setLaunchState] = useState(() => readFlag(FLAG_PREFIXES.launchAtSignin, userId));
  const [launchBusy, setLaunchBusy] = useState(true);
  const requests = useLatestRequest();

  const setNotify = (value: boolean) => {
    setNotifyState(value);
    writeFlag(FLAG_PREFIXES.notifyWhenTrackingStarts, userId, value);
  };
  const setAutoStart = useCallback(
    (value: boolean) => {
      setAutoStartState(value);
      writeFlag(FLAG_PREFIXES.autoStartTracking, userId, value);
    },
    [userId],
  );
  const setLaunch = useCallback(
    (value: boolean) => {
      setLaunchState(value);
      writeFlag(FLAG_PREFIXES.launchAtSignin, userId, value);
      if (!value) setAutoStart(false);
    },
    [userId, setAutoStart],
  );

  useEffect(() => {
    const isLatest = requests.begin();
    invokeChecked("is_autostart_enabled", flagReply)
      .then(
        (enabled) => isLatest() && setLaunch(enabled === true),
        (error) => console.error("Failed to query autostart status:", errorText(error)),
      )
      .finally(() => isLatest() && setLaunchBusy(false));
    return requests.cancel;
  }, [setLaunch, requests]);

  const toggleLaunch = async (requested: boolean) => {
    setLaunchBusy(true);
    try {
      await invoke(requested ? "enable_autostart" : "disable_autostart");
      setLaunch(requested);
    } catch (error) {
      console.error("❌ Failed to change launch at sign-in:", errorText(error));
      setLaunch(!requested);
    } finally {
      setLaunchBusy(false);
    }
  };

  return { notify, setNotify, autoStart, setAutoStart, launch, launchBusy, toggleLaunch };
}
