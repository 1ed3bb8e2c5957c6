import { lazy } from "react";
import { OnceOpened } from "../ui/OnceOpened";

const ErrorPopupContent = lazy(() => import("./ErrorPopupContent").then((m) => ({ default: m.ErrorPopupContent })));

/** The panel's error box; its bar empties over five seconds, when the owner clears the text. Its code loads when it first opens. */
export function ErrorPopup(props: { message: string; onClose: () => void }) {
  return (
    <OnceOpened open={props.message !== ""}>
      <ErrorPopupContent {...props} />
    </OnceOpened>
  );
}
