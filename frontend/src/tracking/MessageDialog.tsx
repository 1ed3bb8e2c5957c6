import { lazy } from "react";
import { OnceOpened } from "../ui/OnceOpened";

const MessageDialogContent = lazy(() => import("./MessageDialogContent").then((m) => ({ default: m.MessageDialogContent })));

/** A titled message with a "Close" button; closed while `message` is null. Its code loads when it first opens. */
export function MessageDialog(props: { title: string; message: string | null; onClose: () => void }) {
  return (
    <OnceOpened open={props.message !== null}>
      <MessageDialogContent {...props} />
    </OnceOpened>
  );
}
