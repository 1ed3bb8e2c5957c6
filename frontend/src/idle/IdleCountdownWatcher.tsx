// Watches for input while tracking runs; a minute before the allowed idleness
// is used up it raises the countdown window, whose page it had made shortly
// before (see idleStep). Input counts wherever it goes: the program reads the
// desktop's idle time, so a person working in another program with this
// window hidden is present. Whatever reaches this window reaches the desktop
// first, so while the desktop tells, its idle time alone decides: the web
// engine sends this window events nobody made (a move where the pointer
// stands when a window comes up over it or goes, a scroll when the layout
// changes), and taken for input they raised the countdown again while it ran.
// This window's own input is all there is to go by when the desktop cannot
// tell. One idle episode raises one countdown: after a raise, only input
// since then raises another.
import { useAtomValue } from "jotai";
import { useEffect, useRef } from "react";
import { errorText, invoke, prepareWindow, releaseWindow, showWindow } from "../bridge/bridge";
import { trackingStatusAtom, userSettingsAtom } from "../state/atoms";
import { COUNTDOWN_LABEL, requestCountdown } from "./countdown";
import { firstLookMs, idleStep } from "./idleStep";
import { useLatestRequest } from "../ui/useLatestRequest";

const INPUT_EVENTS = ["mousemove", "mousedown", "keydown", "touchstart", "scroll"] as const;
// Never look again sooner than this, whatever the idle times say.
const MIN_WAIT_MS = 1000;
const logFailure = (what: string) => (error: unknown) => console.error(`❌ ${what}:`, errorText(error));

/** The desktop's idle time in milliseconds, or null when the program cannot read it. */
async function systemIdleMs(): Promise<number | null> {
  try {
    const idle = await invoke("get_system_idle_ms");
    return typeof idle === "number" && Number.isFinite(idle) && idle >= 0 ? idle : null;
  } catch (error) {
    console.warn("⚠️ The desktop's idle time is unavailable, only this window's input counts:", errorText(error));
    return null;
  }
}

export function IdleCountdownWatcher() {
  const { callTimeout, timeout } = useAtomValue(userSettingsAtom);
  const status = useAtomValue(trackingStatusAtom);
  // The last input survives pauses: a resumed watch compares against it.
  const lastInput = useRef(0);
  // Where the pointer stood at the last move this window heard.
  const pointer = useRef<{ x: number; y: number } | null>(null);
  // When the countdown was last raised (monotonic milliseconds): it survives a
  // watch set up again, which would otherwise raise it anew for the same quiet.
  const raisedAt = useRef<number | null>(null);
  const requests = useLatestRequest();
  useEffect(() => {
    lastInput.current = Date.now();
  }, []);
  const watching = callTimeout && timeout > 1 && status === "started";

  useEffect(() => {
    if (!watching) return;
    const threshold = (timeout - 1) * 60_000;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let dueAt = 0;
    const isLatest = requests.begin();
    // Whether this watch asked for the countdown's page ahead of the countdown.
    let prepared = false;
    // Whether the last look read the desktop's idle time.
    let desktopTells = false;
    const arm = (ms: number) => {
      clearTimeout(timer);
      const wait = Math.max(MIN_WAIT_MS, ms);
      dueAt = performance.now() + wait;
      timer = setTimeout(() => void check(), wait);
    };
    const release = () => {
      prepared = false;
      releaseWindow(COUNTDOWN_LABEL).catch(logFailure("Releasing the countdown's page failed"));
    };
    const check = async () => {
      const system = await systemIdleMs();
      if (!isLatest()) return;
      desktopTells = system !== null;
      const idle = system ?? Date.now() - lastInput.current;
      const step = idleStep(idle, threshold, prepared);
      const since = raisedAt.current;
      if (step.action === "raise" && since !== null && idle >= performance.now() - since) {
        // Still the quiet that raised the countdown: it counts on by itself.
        arm(step.nextLookMs);
        return;
      }
      if (step.action === "prepare") {
        prepared = true;
        prepareWindow(COUNTDOWN_LABEL).catch(logFailure("Preparing the countdown's page failed"));
      } else if (step.action === "release") {
        release();
      } else if (step.action === "raise") {
        console.log("⏳ Idle for too long: raising the countdown");
        // Shown without a page made ahead, the window makes it at once.
        prepared = false;
        raisedAt.current = performance.now();
        requestCountdown();
        showWindow(COUNTDOWN_LABEL).catch(logFailure("Showing the countdown failed"));
      }
      arm(step.nextLookMs);
    };
    const onInput = (event: Event) => {
      // A window coming up over the pointer or going from under it has the web
      // engine send a move where the pointer stands; nobody moved it. Heard as
      // input, the countdown's own window coming up would raise it again a
      // minute later, counting its minute from the start while it runs.
      if (event instanceof MouseEvent && event.type === "mousemove") {
        const last = pointer.current;
        pointer.current = { x: event.screenX, y: event.screenY };
        if (last !== null && last.x === event.screenX && last.y === event.screenY) return;
      }
      lastInput.current = Date.now();
      if (!desktopTells) {
        if (prepared) release();
        arm(firstLookMs(threshold));
      } else {
        // Perhaps someone is back: the desktop's idle time says at a look
        // brought forward (never put off), soon when a page was made ahead,
        // else when this input's quiet could first matter, so the countdown
        // after a dismissed one comes on time.
        const wait = prepared ? MIN_WAIT_MS : firstLookMs(threshold);
        if (dueAt - performance.now() > wait) arm(wait);
      }
    };
    for (const name of INPUT_EVENTS) window.addEventListener(name, onInput, { capture: true, passive: true });
    arm(firstLookMs(threshold));
    return () => {
      requests.cancel();
      clearTimeout(timer);
      if (prepared) release();
      for (const name of INPUT_EVENTS) window.removeEventListener(name, onInput, { capture: true });
    };
  }, [watching, timeout, requests]);

  return null;
}
