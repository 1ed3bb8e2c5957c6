import { describe, expect, it, vi } from "vitest";
import { windowImmediate } from "./immediate";

// Each message is a task of its own; on a busy machine they can take longer than any fixed wait.
const eventually = (check: () => void) => vi.waitFor(check, { timeout: 10_000 });

describe("the page's setImmediate", () => {
  it("runs each callback once, in order, after the current task", async () => {
    const immediate = windowImmediate(window);
    const ran: string[] = [];
    immediate(() => ran.push("first"));
    immediate(() => {
      ran.push("second");
      immediate(() => ran.push("from inside"));
    });
    ran.push("sync");
    expect(ran).toEqual(["sync"]);
    await eventually(() => expect(ran).toEqual(["sync", "first", "second", "from inside"]));
  });

  it("keeps its messages from the page's own listeners and passes the page's messages on", async () => {
    const heard: unknown[] = [];
    const listener = (event: MessageEvent) => heard.push(event.data);
    const immediate = windowImmediate(window);
    window.addEventListener("message", listener);
    try {
      let ran = 0;
      immediate(() => ran++);
      window.postMessage({ kind: "the page's own" }, "*");
      // The page's message was posted last: once it is heard, the setImmediate's own came before it.
      await eventually(() => expect(heard).toEqual([{ kind: "the page's own" }]));
      expect(ran).toBe(1);
    } finally {
      window.removeEventListener("message", listener);
    }
  });
});
