import { lazy, useEffect, useRef, useState } from "react";
import { OnceOpened } from "../ui/OnceOpened";

const ConnectionLostContent = lazy(() =>
  import("./ConnectionLostContent").then((m) => ({ default: m.ConnectionLostContent })),
);

/**
 * Opens once per offline period, when a finished check finds the service
 * unreachable, and closes by itself when the connection returns. Its code
 * loads when it first opens.
 */
export function ConnectionLostDialog({ isOnline, isChecking, onRetry }: { isOnline: boolean; isChecking: boolean; onRetry: () => void }) {
  const [open, setOpen] = useState(false);
  const shownThisPeriod = useRef(false);
  // The connection's return closes it, in the render that sees it back.
  const [seenOnline, setSeenOnline] = useState(isOnline);
  if (seenOnline !== isOnline) {
    setSeenOnline(isOnline);
    if (isOnline) setOpen(false);
  }

  useEffect(() => {
    if (isOnline) {
      shownThisPeriod.current = false;
    } else if (!isChecking && !shownThisPeriod.current) {
      shownThisPeriod.current = true;
      setOpen(true);
    }
  }, [isOnline, isChecking]);

  return (
    <OnceOpened open={open}>
      <ConnectionLostContent open={open} onOpenChange={setOpen} onRetry={onRetry} />
    </OnceOpened>
  );
}
