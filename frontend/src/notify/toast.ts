// Toasts load their library with the first one: the page that tracks all day
// shows none until something fails or an update comes, and holds none of its
// code until then. A toast made before the Toaster subscribes is shown once
// it does, as the library hands a late subscriber the toasts still active.
// Its text is read out at once by a live region that is on the page from the
// start (ToastAnnouncer): a region mounted with its first text is often not
// heard, and the library's own region comes only with the first toast.
import type { toast as libraryToast } from "sonner";

type Toast = typeof libraryToast;
type Message = Parameters<Toast["success"]>;

let library: Promise<typeof import("sonner")> | null = null;
const waiting = new Set<() => void>();

export function loadToasts(): Promise<typeof import("sonner")> {
  if (!library) {
    library = import("sonner");
    waiting.forEach((show) => show());
  }
  return library;
}

export function toastsLoaded(): boolean {
  return library !== null;
}

/** As before the first toast: for tests, which share one page. */
export function forgetToastsLoaded(): void {
  library = null;
}

/** Calls `show` once the first toast asks for the library (at once when one has). */
export function onToastsLoaded(show: () => void): () => void {
  if (library) show();
  else waiting.add(show);
  return () => waiting.delete(show);
}

const listeners = new Set<(text: string) => void>();

/** Calls `hear` with the text of each toast raised from now on; returns the way to stop. */
export function onToastText(hear: (text: string) => void): () => void {
  listeners.add(hear);
  return () => listeners.delete(hear);
}

/** What a screen reader is told of a toast: its message and its description, when they are text. */
function spokenText([message, data]: Message): string {
  const texts = [message, data?.description].filter((part) => typeof part === "string" || typeof part === "number");
  return texts.map(String).join(" ");
}

const raise =
  (kind: "success" | "error" | "info" | "warning") =>
  (...message: Message): void => {
    const text = spokenText(message);
    if (text) listeners.forEach((hear) => hear(text));
    void loadToasts().then(({ toast }) => toast[kind](...message));
  };

export const toast = {
  success: raise("success"),
  error: raise("error"),
  info: raise("info"),
  warning: raise("warning"),
  /** Nothing to dismiss before the first toast. */
  dismiss: (id?: string | number): void => {
    void library?.then(({ toast }) => toast.dismiss(id));
  },
};
