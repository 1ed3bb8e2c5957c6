// "Try again" takes its own button away while the screen loads again, and the
// focus would fall to the page's body. When that try ends, the focus goes
// where the next action is: the new "Try again" when it failed again, else the
// content that came.
import { useCallback, useEffect, useRef, type RefObject } from "react";

export interface RetryFocus<T extends HTMLElement> {
  /** Loads again and moves the focus once the load has ended. */
  retry: () => void;
  /** The content shown after a load that worked (focusable: tabIndex -1). */
  contentRef: RefObject<T | null>;
  /** The "Try again" button of a load that failed. */
  failureRef: RefObject<HTMLButtonElement | null>;
}

/**
 * `settled`: the load has ended (its data or its failure shown), false from
 * the render `reload` causes; `failed`: it failed; `next`: where the focus
 * goes after a load that worked, when not `contentRef`.
 */
export function useRetryFocus<T extends HTMLElement = HTMLElement>(
  settled: boolean,
  failed: boolean,
  reload: () => void,
  next?: () => HTMLElement | null,
): RetryFocus<T> {
  // "asked" once Try again is pressed, "loading" once a render shows the load
  // it began (the reload shows loading in its own render). A render from before
  // the press, whose effects run late, never ends that load.
  const pending = useRef<"asked" | "loading" | null>(null);
  const contentRef = useRef<T>(null);
  const failureRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!settled) {
      if (pending.current === "asked") pending.current = "loading";
      return;
    }
    if (pending.current !== "loading") return;
    pending.current = null;
    (failed ? failureRef.current : (next?.() ?? contentRef.current))?.focus();
  }, [settled, failed, next]);

  const retry = useCallback(() => {
    pending.current = "asked";
    reload();
  }, [reload]);
  return { retry, contentRef, failureRef };
}
