import { lazy } from "react";
import { OnceOpened } from "../ui/OnceOpened";
import { useReturnFocus } from "../ui/returnFocus";

const MessageDialogContent = lazy(() => import("./MessageDialogContent").then((m) => ({ default: m.MessageDialogContent })));

/**
 * A titled message with a "Close" button; closed while `message` is null. Its
 * code loads when it first opens. Closed, it gives the focus back to where it was.
 */
export function MessageDialog(props: { title: string; message: string | null; onClose: () => void }) {
  const returnFocus = useReturnFocus(props.message !== null);
  return (
    <OnceOpened open={props.message !== null}>
      <MessageDialogContent {...props} onCloseAutoFocus={returnFocus} />
    </OnceOpened>
  );
}
