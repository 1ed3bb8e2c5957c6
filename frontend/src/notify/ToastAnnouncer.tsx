// The toasts' live region, on the page before any toast: each toast's text is
// added here as the toast is raised, so the first one is heard as the later ones.
import { useEffect, useRef, useState } from "react";
import { onToastText } from "./toast";

// Enough for toasts raised together; older ones were read out already.
const KEPT = 3;

export function ToastAnnouncer() {
  const [said, setSaid] = useState<{ id: number; text: string }[]>([]);
  const next = useRef(0);
  useEffect(
    () =>
      onToastText((text) => {
        const id = next.current++;
        // Each text a node of its own: the same text twice is read out twice.
        setSaid((list) => [...list.slice(1 - KEPT), { id, text }]);
      }),
    [],
  );
  return (
    <div role="status" aria-live="polite" aria-atomic="false" aria-relevant="additions" className="sr-only" data-testid="toast-announcer">
      {said.map(({ id, text }) => (
        <p key={id}>{text}</p>
      ))}
    </div>
  );
}
