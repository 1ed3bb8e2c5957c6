// Shape of the object the desktop shell injects into every page as
// `window.__VELKORIN__`. Every method that reaches the native side returns a
// promise that rejects with the plain error text of the refusal or failure.

export type NativeEvent<T = unknown> = { event: string; id: number; payload: T };

export interface NativeStore {
  load(path: string): Promise<void>;
  get(path: string, key: string): Promise<unknown>;
  set(path: string, key: string, value: unknown): Promise<void>;
  delete(path: string, key: string): Promise<boolean>;
  keys(path: string): Promise<string[]>;
  save(path: string): Promise<void>;
}

export type NotificationPermission = "granted" | "denied" | "default";

export interface NativeBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  event: {
    // Listeners hear the event whichever window it was addressed to.
    listen(event: string, handler: (event: NativeEvent) => void): Promise<number>;
    unlisten(event: string, id: number): Promise<void>;
    emit(event: string, payload?: unknown): Promise<void>;
  };
  window: {
    /** Label of the window this page runs in; read without a native call. */
    label: string;
    show(label: string): Promise<void>;
    hide(label: string): Promise<void>;
    setFocus(label: string): Promise<void>;
  };
  store: NativeStore;
  notification: {
    isPermissionGranted(): Promise<boolean>;
    requestPermission(): Promise<NotificationPermission>;
    send(options: { title: string; body?: string }): Promise<void>;
  };
}

declare global {
  interface Window {
    __VELKORIN__?: NativeBridge;
  }
}
