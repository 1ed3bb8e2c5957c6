// Toasts load their library with the first one: the page that tracks all day
// shows none until something fails or an update comes, and holds none of its
// code until then. A toast made before the Toaster subscribes is shown once
// it does, as the library hands a late subscriber the toasts still active.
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

const raise =
  (kind: "success" | "error" | "info" | "warning") =>
  (...message: Message): void => {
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
