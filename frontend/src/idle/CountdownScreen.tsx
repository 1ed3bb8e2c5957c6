// The always-on-top overlay: counts a minute down and stops tracking when it
// runs out, unless the user dismisses it.
import { useAtomValue } from "jotai";
import { X } from "lucide-react";
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { currentWindowLabel, emit, errorText, focusWindow, hideWindow, showWindow } from "../bridge/bridge";
import { currentlyTrackingState, loadUserSettings } from "../state/atoms";
import { TickingDigits } from "../ui/TickingDigits";
import { useStopTracking } from "./useStopTracking";
import { COUNTDOWN_LABEL, idleMinutes, takeCountdownRequest } from "./countdown";

const logFailure = (what: string) => (error: unknown) => console.error(`❌ ${what}:`, errorText(error));
const pad = (n: number) => String(n).padStart(2, "0");
// One line of the text-5xl digits: their boxes keep the line as tall as the text had it.
const DIGITS = "inline-block h-12 align-top";

function useTransparentPage() {
  useEffect(() => {
    const previous = [document.documentElement.style.background, document.body.style.background];
    document.documentElement.style.background = "transparent";
    document.body.style.background = "transparent";
    return () => {
      [document.documentElement.style.background, document.body.style.background] = previous;
    };
  }, []);
}

export function CountdownScreen() {
  if (currentWindowLabel() !== COUNTDOWN_LABEL) return null;
  return <Countdown />;
}

function Countdown() {
  const record = useAtomValue(currentlyTrackingState);
  const stopTracking = useStopTracking();
  const [left, setLeft] = useState<number | null>(null);
  const [minutes, setMinutes] = useState(1);
  const dismissButton = useRef<HTMLButtonElement>(null);
  const interval = useRef<ReturnType<typeof setInterval> | undefined>(undefined);
  useTransparentPage();

  const halt = () => {
    clearInterval(interval.current);
    interval.current = undefined;
    setLeft(null);
  };

  // The stop is tried first; the main window hears of it and the window hides
  // whatever the outcome, so the main window stops as well and no empty
  // overlay stays. The hide comes last: this page goes with it.
  const runOut = useEffectEvent(async () => {
    halt();
    await stopTracking().catch(logFailure("Stopping tracking after the countdown failed"));
    await emit("tracking-stopped").catch(logFailure("Announcing the stop failed"));
    await hideWindow(COUNTDOWN_LABEL).catch(logFailure("Hiding the countdown failed"));
  });

  const check = useEffectEvent(() => {
    const seconds = takeCountdownRequest();
    if (seconds === null) return;
    clearInterval(interval.current);
    // Up and holding the focus within the task that took the request, so that
    // Enter or Space answers it as soon as the window has the keyboard. The
    // main window runs on this page's thread: once it sees the request taken,
    // the countdown is on screen and the window has been asked to the front.
    flushSync(() => {
      // The settings as they are now: this window loaded long before, often before the sign-in that brought them.
      setMinutes(idleMinutes(loadUserSettings().timeout));
      setLeft(seconds);
    });
    dismissButton.current?.focus();
    showWindow(COUNTDOWN_LABEL).catch(logFailure("Showing the countdown failed"));
    focusWindow(COUNTDOWN_LABEL).catch(logFailure("Focusing the countdown failed"));
    let remaining = seconds;
    interval.current = setInterval(() => {
      remaining -= 1;
      setLeft(remaining);
      if (remaining <= 0) void runOut();
    }, 1000);
  });

  // At mount and whenever this window's own record changes; run after the render, like the other triggers.
  useEffect(() => {
    const id = setTimeout(() => check(), 0);
    return () => clearTimeout(id);
  }, [record]);

  useEffect(() => {
    // The window's own focus comes after its showing, which may have moved the page's focus: it goes back to the button.
    const onFocus = () => {
      check();
      dismissButton.current?.focus();
    };
    window.addEventListener("focus", onFocus);
    // Another window writes the request; the shared storage tells this one.
    const onStorage = (event: StorageEvent) => event.key === "countdown-secs" && event.newValue !== null && check();
    window.addEventListener("storage", onStorage);
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("storage", onStorage);
      clearInterval(interval.current);
    };
  }, []);

  const dismiss = () => {
    halt();
    hideWindow(COUNTDOWN_LABEL).catch(logFailure("Hiding the countdown failed"));
  };

  if (left === null) return null;
  return (
    <div className="flex h-screen w-screen items-center justify-center p-2">
      <div role="alertdialog" aria-label="Idle countdown" className="flex w-full flex-col items-center gap-3 rounded-2xl bg-gray-900/90 p-5 text-center text-white shadow-2xl">
        <p className="text-sm">
          You’ve been idle for the past {minutes} minute{minutes > 1 ? "s" : ""}; tracking will auto-stop now
        </p>
        <p className="text-5xl font-bold tabular-nums" data-testid="countdown-left">
          <TickingDigits value={pad(Math.floor(left / 60))} className={DIGITS} />:
          <TickingDigits value={pad(left % 60)} className={DIGITS} />
        </p>
        <button
          ref={dismissButton}
          type="button"
          aria-label="Dismiss countdown"
          onClick={dismiss}
          className="flex items-center gap-1 rounded-lg bg-white px-4 py-2 text-sm font-semibold text-gray-900 hover:bg-gray-100 focus:outline-2 focus:outline-offset-2 focus:outline-white"
        >
          <X className="h-4 w-4" aria-hidden /> DISMISS
        </button>
      </div>
    </div>
  );
}
