// Watches for input while tracking runs; a minute before the allowed idleness
// is used up it raises the countdown window, whose page it had made shortly
// before (see idleStep). Input counts wherever it goes: the program reads the
// desktop's idle time, so a person working in another program with this
// window hidden is present. Input to this window counts as well, and is all
// there is to go by when the desktop cannot tell.
import { useAtomValue } from "jotai";
import { useEffect, useRef } from "react";
import { errorText, invoke, prepareWindow, releaseWindow, showWindow } from "../bridge/bridge";
import { trackingStatusAtom, userSettingsAtom } from "../state/atoms";
import { COUNTDOWN_LABEL, requestCountdown } from "./countdown";
import { firstLookMs, idleStep } from "./idleStep";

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
  useEffect(() => {
    lastInput.current = Date.now();
  }, []);
  const watching = callTimeout && timeout > 1 && status === "started";

  useEffect(() => {
    if (!watching) return;
    const threshold = (timeout - 1) * 60_000;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let live = true;
    // Whether this watch asked for the countdown's page ahead of the countdown.
    let prepared = false;
    const arm = (ms: number) => {
      clearTimeout(timer);
      timer = setTimeout(() => void check(), Math.max(MIN_WAIT_MS, ms));
    };
    const release = () => {
      prepared = false;
      releaseWindow(COUNTDOWN_LABEL).catch(logFailure("Releasing the countdown's page failed"));
    };
    const check = async () => {
      const system = await systemIdleMs();
      if (!live) return;
      const own = Date.now() - lastInput.current;
      const idle = system === null ? own : Math.min(own, system);
      const step = idleStep(idle, threshold, prepared);
      if (step.action === "prepare") {
        prepared = true;
        prepareWindow(COUNTDOWN_LABEL).catch(logFailure("Preparing the countdown's page failed"));
      } else if (step.action === "release") {
        release();
      } else if (step.action === "raise") {
        console.log("⏳ Idle for too long: raising the countdown");
        // Shown without a page made ahead, the window makes it at once.
        prepared = false;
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
      if (prepared) release();
      arm(firstLookMs(threshold));
    };
    for (const name of INPUT_EVENTS) window.addEventListener(name, onInput, { capture: true, passive: true });
    arm(firstLookMs(threshold));
    return () => {
      live = false;
      clearTimeout(timer);
      if (prepared) release();
      for (const name of INPUT_EVENTS) window.removeEventListener(name, onInput, { capture: true });
    };
  }, [watching, timeout]);

  return null;
}
