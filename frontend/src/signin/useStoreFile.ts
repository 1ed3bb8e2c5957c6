import { useEffect, useState } from "react";
import { errorText, loadStore, type Store } from "../bridge/bridge";
import { STORE_FILE } from "../state/storage";

/** Opens the store file; `loading` holds until it is open or has failed to open. */
export function useStoreFile(enabled: boolean) {
  const [state, setState] = useState<{ loading: boolean; store: Store | null }>({ loading: enabled, store: null });
  useEffect(() => {
    if (!enabled) return;
    let alive = true;
    loadStore(STORE_FILE).then(
      (store) => alive && setState({ loading: false, store }),
      (error) => {
        // Signing in still works without the store file; only its copy of the session is missing.
        console.error("❌ Failed to open the store file:", errorText(error));
        if (alive) setState({ loading: false, store: null });
      },
    );
    return () => {
      alive = false;
    };
  }, [enabled]);
  return state;
}
