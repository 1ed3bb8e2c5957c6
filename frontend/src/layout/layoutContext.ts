// What the signed-in layout tells the screen it frames.
import { useOutletContext } from "react-router-dom";

export interface LayoutContext {
  /** The service answered the layout's last network check. */
  isOnline: boolean;
}

/** Whether the service is reachable, as the layout last found; a screen shown outside the layout takes it as reachable. */
export function useLayoutOnline(): boolean {
  return useOutletContext<LayoutContext | undefined>()?.isOnline ?? true;
}
