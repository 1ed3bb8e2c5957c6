// A reply that arrives late must not overwrite what a newer request brought.
import { useState } from "react";

export interface LatestRequest {
  /**
   * Starts a request; the returned check tells, when its reply comes, whether
   * it is still the latest (no request began and nothing cancelled since).
   */
  begin: () => () => boolean;
  /**
   * Ends every request begun so far: their replies are dropped. An effect
   * that begins requests returns it as its cleanup, so a reply that comes
   * after the inputs changed or the component went is dropped; news that is
   * newer than any reply calls it too.
   */
  cancel: () => void;
}

function latestRequest(): LatestRequest {
  let latest = 0;
  return {
    begin: () => {
      const request = ++latest;
      return () => request === latest;
    },
    cancel: () => {
      latest++;
    },
  };
}

/** One line of requests of a component, of which only the latest's reply counts; stable across renders. */
export function useLatestRequest(): LatestRequest {
  const [requests] = useState(latestRequest);
  return requests;
}
