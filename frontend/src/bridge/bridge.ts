// The only module that touches the native bridge object. Everything else in
// the page goes through these functions, so tests can swap the object and the
// shell's calling conventions stay in one place.
import type { z } from "../zod";
import { describeIssues } from "./issues";
import type { NativeBridge, NativeEvent, NotificationPermission } from "./native";

export const BRIDGE_MISSING = "Native bridge unavailable";

function native(): NativeBridge {
  const bridge = typeof window === "undefined" ? undefined : window.__VELKORIN__;
  if (!bridge) throw BRIDGE_MISSING;
  return bridge;
}

/** Runs `call` against the bridge; a missing bridge becomes a rejection. */
async function withBridge<T>(call: (bridge: NativeBridge) => Promise<T>): Promise<T> {
  return call(native());
}

/** Invokes a command of the program. Keys whose value is undefined are not sent. */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const sent: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) if (value !== undefined) sent[key] = value;
  return withBridge((bridge) => bridge.invoke(command, sent));
}

/**
 * Invokes a command whose reply the page reads, and checks the reply against
 * `schema`. A reply of another shape is logged and read as null, the way the
 * callers already read a missing reply.
 */
export async function invokeChecked<S extends z.ZodMiniType>(
  command: string,
  schema: S,
  args: Record<string, unknown> = {},
): Promise<z.infer<S> | null> {
  return checked(`reply of ${command}`, schema, await invoke(command, args)) ?? null;
}

/** The value when it matches `schema`; otherwise logs what did not match and gives undefined. */
export function checked<S extends z.ZodMiniType>(what: string, schema: S, value: unknown): z.infer<S> | undefined {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  console.warn(`⚠️ Ignoring the ${what}:`, describeIssues(result.error));
  return undefined;
}

/** The text of a rejection: the bridge rejects with text, other code with Error objects. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === "object" && "message" in error) return String(error.message);
  return String(error);
}

export type Unlisten = () => Promise<void>;

/**
 * Listens to an event of any window; resolves to the function that removes
 * the listener. Handlers check the parts of the payload they read.
 */
export async function listen(event: string, handler: (event: NativeEvent) => void): Promise<Unlisten> {
  return withBridge((bridge) => bridge.event.listen(event, handler));
}

/**
 * Listens while a component is mounted. The returned cleanup removes the
 * listener, also when the registration is still pending at unmount; a refused
 * removal (the countdown window may not remove listeners) is only logged.
 */
export function listenWhileMounted(event: string, handler: (event: NativeEvent) => void): () => void {
  let active = true;
  const registration = listen(event, (e) => {
    if (active) handler(e);
  }).catch((error) => {
    console.error(`❌ Failed to listen to ${event}:`, errorText(error));
    return null;
  });
  return () => {
    active = false;
    void registration.then((unlisten) =>
      unlisten?.().catch((error) => console.warn(`⚠️ Failed to remove ${event} listener:`, errorText(error))),
    );
  };
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await withBridge((bridge) => bridge.event.emit(event, payload));
}

/**
 * The service's REST base as the program was started with, so one build of
 * the page serves any service; without the program, the page's own origin.
 */
export function serviceApiBase(): string {
  return (typeof window !== "undefined" && window.__VELKORIN__?.apiBase) || "/api/v1";
}

/** Label of the current window; a page without the bridge counts as the main window. */
export function currentWindowLabel(): string {
  return (typeof window !== "undefined" && window.__VELKORIN__?.window.label) || "main";
}

export const showWindow = (label: string) => withBridge(async (bridge) => void (await bridge.window.show(label)));
export const hideWindow = (label: string) => withBridge(async (bridge) => void (await bridge.window.hide(label)));
export const focusWindow = (label: string) => withBridge(async (bridge) => void (await bridge.window.setFocus(label)));
export const prepareWindow = (label: string) => withBridge(async (bridge) => void (await bridge.window.prepare(label)));
export const releaseWindow = (label: string) => withBridge(async (bridge) => void (await bridge.window.release(label)));

/** A loaded key-value store file of the shell. Every write needs an explicit `save`. */
export interface Store {
  /** The value under `key` when it matches `schema`; a missing or mismatching value reads as undefined. */
  get<S extends z.ZodMiniType>(key: string, schema: S): Promise<z.infer<S> | undefined>;
  set(key: string, value: unknown): Promise<void>;
  delete(key: string): Promise<boolean>;
  keys(): Promise<string[]>;
  save(): Promise<void>;
}

export async function loadStore(path: string): Promise<Store> {
  const handle = await withBridge((bridge) => bridge.store.load(path));
  return {
    // The shell answers null for a key it does not hold.
    get: async (key, schema) => {
      const value = await handle.get(key);
      return value === null || value === undefined ? undefined : checked(`stored ${key}`, schema, value);
    },
    set: async (key, value) => void (await handle.set(key, value)),
    delete: (key) => handle.delete(key),
    keys: () => handle.keys(),
    save: async () => void (await handle.save()),
  };
}

export const notifications = {
  isPermissionGranted: () => withBridge((bridge) => bridge.notification.isPermissionGranted()),
  requestPermission: (): Promise<NotificationPermission> => withBridge((bridge) => bridge.notification.requestPermission()),
  send: (title: string, body?: string) =>
    withBridge(async (bridge) => void (await bridge.notification.sendNotification({ title, body }))),
};
