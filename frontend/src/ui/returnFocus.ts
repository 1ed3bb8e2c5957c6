import { useCallback, useLayoutEffect, useRef } from "react";

/** The focused element, when one other than the page itself has the focus. */
function focusedElement(): HTMLElement | null {
  const element = document.activeElement;
  return element instanceof HTMLElement && element !== document.body ? element : null;
}

/**
 * Gives the focus back, when a dialog or popup closes, to the element that
 * had it when it opened (its trigger), or to `fallback(gone)` when that
 * element has left the page meanwhile (`gone`) or there was none (null):
 * never to the page body. Dialogs opened by code rather than by a trigger of
 * their own close with the focus nowhere otherwise. The returned handler suits
 * `onCloseAutoFocus`.
 */
export function useReturnFocus(open: boolean, fallback?: (gone: HTMLElement | null) => HTMLElement | null | undefined) {
  const opener = useRef<HTMLElement | null>(null);
  // Read before the dialog's own focus trap moves the focus inside it.
  useLayoutEffect(() => {
    if (open) opener.current = focusedElement();
  }, [open]);
  return useCallback(
    (event?: Event) => {
      event?.preventDefault();
      const target = opener.current?.isConnected ? opener.current : fallback?.(opener.current);
      opener.current = null;
      target?.focus();
    },
    [fallback],
  );
}
