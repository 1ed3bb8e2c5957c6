import { useEffect, useState } from "react";
import { errorText, loadStore, type Store } from "../bridge/bridge";
import { STORE_FILE } from "../state/storage";
import { useLatestRequest } from "../ui/useLatestRequest";

/** Opens the store file; `loading` holds until it is open or has failed to open. */
export function useStoreFile(enabled: boolean) {
  const [state, setState] = useState<{ loading: boolean; store: Store | null }>({ loading: enabled, store: null });
  const requests = useLatestRequest();
  useEffect(() => {
    if (!enabled) return;
    const isLatest = requests.begin();
    loadStore(STORE_FILE).then(
      (store) => isLatest() && setState({ loading: false, store }),
      (error) => {
        // Signing in still works without the store file; only its copy of the session is missing.
        console.error("❌ Failed to open the store file:", errorText(error));
        if (isLatest()) setState({ loading: false, store: null });
      },
    );
    return requests.cancel;
  }, [enabled, requests]);
  return state;
}
