import { Suspense, useState, type ReactNode } from "react";

/**
 * Shows a lazily loaded dialog from the first time it opens on: the page holds
 * no dialog code while nothing has needed one, and a dialog opened once stays
 * mounted, so it closes and opens again as it always did.
 */
export function OnceOpened({ open, children }: { open: boolean; children: ReactNode }) {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened ? <Suspense fallback={null}>{children}</Suspense> : null;
}
