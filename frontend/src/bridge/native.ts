// Shape of the object the desktop shell injects into every page as
// `window.__VELKORIN__`. Every method that reaches the native side returns a
// promise that rejects with the plain error text of the refusal or failure.

export type NativeEvent<T = unknown> = { event: string; id: number; payload: T };

/** A loaded key-value store file; changes reach the disk only through `save`. */
export interface NativeStoreHandle {
  get(key: string): Promise<unknown>;
  set(key: string, value: unknown): Promise<unknown>;
  has(key: string): Promise<boolean>;
  delete(key: string): Promise<boolean>;
  keys(): Promise<string[]>;
  save(): Promise<unknown>;
}

export type NotificationPermission = "granted" | "denied" | "default";

export interface NativeBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** The service's REST base ("{origin}/api/v1") the program runs against. */
  apiBase: string;
  event: {
    /** Listeners hear the event whichever window it was addressed to; resolves to the removal. */
    listen(event: string, handler: (event: NativeEvent) => void): Promise<() => Promise<void>>;
    unlisten(id: number): Promise<void>;
    emit(event: string, payload?: unknown): Promise<unknown>;
  };
  window: {
    /** Label of the window this page runs in; read without a native call. */
    label: string;
    /** Without a label these work on the calling window. */
    show(label?: string): Promise<unknown>;
    hide(label?: string): Promise<unknown>;
    setFocus(label?: string): Promise<unknown>;
    /** Makes the page of a window that waits hidden, ahead of showing it (main window only). */
    prepare(label: string): Promise<unknown>;
    /** Releases that page while its window is hidden; a shown window keeps it (main window only). */
    release(label: string): Promise<unknown>;
  };
  store: {
    load(path: string): Promise<NativeStoreHandle>;
  };
  notification: {
    isPermissionGranted(): Promise<boolean>;
    requestPermission(): Promise<NotificationPermission>;
    sendNotification(options: { title: string; body?: string }): Promise<unknown>;
  };
}

declare global {
  interface Window {
    __VELKORIN__?: NativeBridge;
  }
}
