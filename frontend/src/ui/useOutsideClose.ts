import { useEffect, type RefObject } from "react";

/** Calls `close` on a mouse press outside `box` while `open`. */
export function useOutsideClose(box: RefObject<HTMLElement | null>, open: boolean, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) close();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [box, open, close]);
}
