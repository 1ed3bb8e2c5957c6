// React's scheduler hands each slice of its work back to the event loop with
// setImmediate, or, where there is none (browsers), with a MessageChannel. The
// web engine carries every message on a channel through its network process:
// a round trip between processes at each render, so every second while the
// clock runs. A message a window posts to itself stays in the page.

type Callback = () => void;

/** A setImmediate for `win`: each callback runs in a task of its own, in the order given. */
export function windowImmediate(win: Window): (callback: Callback) => void {
  const tag = `velkorin-immediate-${Math.random().toString(36).slice(2)}`;
  const waiting: Callback[] = [];
  // Captured first and stopped: no other listener of the page sees these messages.
  win.addEventListener(
    "message",
    (event) => {
      if (event.data !== tag) return;
      event.stopImmediatePropagation();
      waiting.shift()?.();
    },
    true,
  );
  return (callback) => {
    waiting.push(callback);
    win.postMessage(tag, "*");
  };
}

/** Gives the page a setImmediate where it has none; imported before React. */
export function installImmediate(scope: typeof globalThis = globalThis) {
  if (typeof scope.setImmediate === "function" || typeof scope.window === "undefined") return;
  (scope as { setImmediate?: unknown }).setImmediate = windowImmediate(scope.window);
}

installImmediate();
