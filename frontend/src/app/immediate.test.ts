import { describe, expect, it } from "vitest";
import { windowImmediate } from "./immediate";

const settled = () => new Promise((resolve) => setTimeout(resolve, 20));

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
    await settled();
    expect(ran).toEqual(["sync", "first", "second", "from inside"]);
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
      await settled();
      expect(ran).toBe(1);
      expect(heard).toEqual([{ kind: "the page's own" }]);
    } finally {
      window.removeEventListener("message", listener);
    }
  });
});
