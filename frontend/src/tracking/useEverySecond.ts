import { useEffect, useState } from "react";

/** Re-renders every second while `on`, for texts that depend on the time. */
export function useEverySecond(on = true) {
  const [, setNow] = useState(0);
  useEffect(() => {
    if (!on) return;
    const id = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(id);
  }, [on]);
}
