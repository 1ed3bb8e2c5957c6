// The page's one polite live region for the tracking status: each start,
// pause, break, resume and stop is read out once, on every screen, whether
// the panel's buttons, the tray or the idle countdown made it.
import { useAtomValue, useStore } from "jotai";
import { useEffect, useRef, useState } from "react";
import { currentBreakItemAtom, stoppedForIdleAtom, trackingStatusAtom } from "../state/atoms";
import { statusAnnouncement } from "./statusAnnouncement";

export function StatusAnnouncer() {
  const status = useAtomValue(trackingStatusAtom);
  const store = useStore();
  const previous = useRef(status);
  const [message, setMessage] = useState("");
  useEffect(() => {
    const said = statusAnnouncement(previous.current, status, store.get(currentBreakItemAtom)?.label ?? null, store.get(stoppedForIdleAtom));
    previous.current = status;
    if (said) setMessage(said);
  }, [status, store]);
  return (
    <div role="status" aria-live="polite" aria-atomic="true" className="sr-only" data-testid="status-announcer">
      {message}
    </div>
  );
}
