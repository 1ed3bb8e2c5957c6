import { lazy, useEffect, useRef, useState } from "react";
import { OnceOpened } from "../ui/OnceOpened";
import { useReturnFocus } from "../ui/returnFocus";

const ConnectionLostContent = lazy(() =>
  import("./ConnectionLostContent").then((m) => ({ default: m.ConnectionLostContent })),
);

// Opened by a check rather than a press, the dialog may find the focus in a
// menu that has gone by its close (the account menu's Refresh): the focus then
// goes to that menu's button. It may find the focus nowhere (a periodic check
// after a click on the screen), or on a control the screen has since taken
// away: the focus then goes to the screen, where the user was. (A removed
// entry still knows the menu it was in.)
const wentBack = (gone: HTMLElement | null) =>
  gone?.closest('[role="menu"]')
    ? document.querySelector<HTMLElement>('button[aria-label="Account menu"]')
    : document.querySelector<HTMLElement>("main");

/**
 * Opens once per offline period, when a finished check finds the service
 * unreachable, and closes by itself when the connection returns. Its code
 * loads when it first opens.
 */
export function ConnectionLostDialog({ isOnline, isChecking, onRetry }: { isOnline: boolean; isChecking: boolean; onRetry: () => void }) {
  const [open, setOpen] = useState(false);
  const shownThisPeriod = useRef(false);
  const returnFocus = useReturnFocus(open, wentBack);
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
      <ConnectionLostContent open={open} onOpenChange={setOpen} onRetry={onRetry} onCloseAutoFocus={returnFocus} />
    </OnceOpened>
  );
}
