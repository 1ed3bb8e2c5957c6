import { useEffect, useState } from "react";

const hidden = () => document.visibilityState === "hidden";

/**
 * Re-renders every second while `on`, for texts that depend on the time. While
 * the page is hidden nobody sees them: the seconds stop, and the text is made
 * again from the time at once when the page is shown.
 */
export function useEverySecond(on = true) {
  const [, setNow] = useState(0);
  useEffect(() => {
    if (!on) return;
    let id: ReturnType<typeof setInterval> | undefined;
    const tick = () => setNow(Date.now());
    const onVisibility = () => {
      clearInterval(id);
      id = undefined;
      if (hidden()) return;
      tick();
      id = setInterval(tick, 1000);
    };
    if (!hidden()) id = setInterval(tick, 1000);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      clearInterval(id);
    };
  }, [on]);
}
