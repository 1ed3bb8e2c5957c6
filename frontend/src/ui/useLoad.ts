// The one way a screen loads what it shows: while it loads, after it came,
// or after it failed — never a failure passed off as loading or as empty.
import { useCallback, useEffect, useRef, useState } from "react";
import { useLatestRequest } from "./useLatestRequest";

export interface Loaded<T> {
  /** The reply of the current request; null while it loads or after it failed. */
  data: T | null;
  /** The first load of the current request is under way. */
  loading: boolean;
  /** The current request failed and nothing of it is shown. */
  failed: boolean;
  /** Loads again, showing loading until the reply. */
  reload: () => void;
  /** Loads again behind what is shown; a failure keeps it. */
  refresh: () => void;
}

/**
 * Runs `load` (a new function starts afresh: a new range never shows the old
 * one's data); a reply to an older run never replaces a newer one. A null
 * `load` waits, showing loading (such as before the user is known).
 */
export function useLoad<T>(load: (() => Promise<T>) | null): Loaded<T> {
  // What is held names the `load` it came from: a new one shows loading from
  // the very render that brings it, before its run begins.
  const [state, setState] = useState<{ data: T | null; failed: boolean; of: typeof load }>({ data: null, failed: false, of: load });
  const [run, setRun] = useState({ n: 0, quiet: false });
  const requests = useLatestRequest();
  const shownFor = useRef<typeof load>(null);

  useEffect(() => {
    if (!load) return;
    const isLatest = requests.begin();
    const fresh = shownFor.current !== load;
    shownFor.current = load;
    if (fresh || !run.quiet) setState({ data: null, failed: false, of: load });
    load().then(
      (data) => isLatest() && setState({ data, failed: false, of: load }),
      () => isLatest() && setState((s) => (run.quiet && !fresh && s.data !== null ? s : { data: null, failed: true, of: load })),
    );
  }, [load, run, requests]);

  // Loading shows in the same render as the new run, before its request
  // begins: a reply, however quick, then ends a load that was seen to start.
  const reload = useCallback(() => {
    setState((s) => ({ ...s, data: null, failed: false }));
    setRun((r) => ({ n: r.n + 1, quiet: false }));
  }, []);
  const refresh = useCallback(() => setRun((r) => ({ n: r.n + 1, quiet: true })), []);
  const own = state.of === load;
  return {
    data: own ? state.data : null,
    loading: !own || (state.data === null && !state.failed),
    failed: own && state.failed,
    reload,
    refresh,
  };
}
