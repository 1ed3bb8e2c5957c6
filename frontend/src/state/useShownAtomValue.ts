// A value the screen shows. While the page is hidden nobody sees it, so its
// component does not render again at each change (the clock changes every
// second all day, mostly with the window hidden); shown again, the page reads
// the newest value at once.
import { useStore, type Atom } from "jotai";
import { useCallback, useSyncExternalStore } from "react";

const hidden = () => document.visibilityState === "hidden";

export function useShownAtomValue<T>(anAtom: Atom<T>): T {
  const store = useStore();
  const subscribe = useCallback(
    (changed: () => void) => {
      let stop = hidden() ? undefined : store.sub(anAtom, changed);
      const onVisibility = () => {
        if (hidden()) {
          stop?.();
          stop = undefined;
        } else if (!stop) {
          stop = store.sub(anAtom, changed);
          changed();
        }
      };
      document.addEventListener("visibilitychange", onVisibility);
      return () => {
        document.removeEventListener("visibilitychange", onVisibility);
        stop?.();
      };
    },
    [store, anAtom],
  );
  const read = useCallback(() => store.get(anAtom), [store, anAtom]);
  return useSyncExternalStore(subscribe, read, read);
}
