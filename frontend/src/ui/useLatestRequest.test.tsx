import { act, renderHook } from "@testing-library/react";
import { StrictMode, useEffect } from "react";
import { describe, expect, it } from "vitest";
import { useLatestRequest } from "./useLatestRequest";

type Step =
  | ["show", string | null] // the effect's input: an effect run asks for it, its cleanup cancels
  | ["ask", string] // a request begun by a call, as a retry button or a timer does
  | ["reply", string]
  | ["fail", string]
  | ["cancel"] // news newer than any reply
  | ["unmount"];

function deferreds() {
  const all = new Map<string, { promise: Promise<string>; resolve: (v: string) => void; reject: (e: Error) => void }>();
  return (key: string) => {
    let entry = all.get(key);
    if (!entry) {
      let resolve!: (v: string) => void;
      let reject!: (e: Error) => void;
      const promise = new Promise<string>((res, rej) => ((resolve = res), (reject = rej)));
      entry = { promise, resolve, reject };
      all.set(key, entry);
    }
    return entry;
  };
}

/** Runs the steps and gives what the replies that counted applied, in order. */
async function applied(steps: Step[], strict = false): Promise<string[]> {
  const reply = deferreds();
  const shown: string[] = [];
  const ask = (isLatest: () => boolean, key: string) =>
    void reply(key).promise.then(
      (value) => isLatest() && shown.push(value),
      (error: Error) => isLatest() && shown.push(`failed: ${error.message}`),
    );
  const { result, rerender, unmount } = renderHook(
    ({ input }: { input: string | null }) => {
      const requests = useLatestRequest();
      useEffect(() => {
        if (input === null) return;
        ask(requests.begin(), input);
        return requests.cancel;
      }, [input, requests]);
      return requests;
    },
    { initialProps: { input: null as string | null }, wrapper: strict ? StrictMode : undefined },
  );
  for (const step of steps) {
    await act(async () => {
      if (step[0] === "show") rerender({ input: step[1] });
      else if (step[0] === "ask") ask(result.current.begin(), step[1]);
      else if (step[0] === "reply") reply(step[1]).resolve(step[1]);
      else if (step[0] === "fail") reply(step[1]).reject(new Error(step[1]));
      else if (step[0] === "cancel") result.current.cancel();
      else unmount();
      await Promise.resolve();
    });
  }
  return shown;
}

describe("only the latest request's reply counts", () => {
  it.each<[string, Step[], string[]]>([
    ["a lone request", [["ask", "a"], ["reply", "a"]], ["a"]],
    ["the newer reply first, the older one late", [["ask", "a"], ["ask", "b"], ["reply", "b"], ["reply", "a"]], ["b"]],
    ["the older reply first", [["ask", "a"], ["ask", "b"], ["reply", "a"], ["reply", "b"]], ["b"]],
    ["a failure of the older request arriving late", [["ask", "a"], ["ask", "b"], ["reply", "b"], ["fail", "a"]], ["b"]],
    ["the newer request failing after the older one's reply", [["ask", "a"], ["ask", "b"], ["reply", "a"], ["fail", "b"]], ["failed: b"]],
    ["news before the reply", [["ask", "a"], ["cancel"], ["reply", "a"]], []],
    ["a request begun after news", [["ask", "a"], ["cancel"], ["ask", "b"], ["reply", "a"], ["reply", "b"]], ["b"]],
    ["the effect's input changed, the older reply late", [["show", "a"], ["show", "b"], ["reply", "b"], ["reply", "a"]], ["b"]],
    ["the effect's input changed, the older reply first", [["show", "a"], ["show", "b"], ["reply", "a"], ["reply", "b"]], ["b"]],
    ["the effect's input gone before the reply", [["show", "a"], ["show", null], ["reply", "a"]], []],
    ["a call after the effect's request", [["show", "a"], ["ask", "b"], ["reply", "a"], ["reply", "b"]], ["b"]],
    ["unmounted before the reply", [["show", "a"], ["unmount"], ["reply", "a"]], []],
    ["unmounted before a failure", [["show", "a"], ["unmount"], ["fail", "a"]], []],
  ])("%s", async (_name, steps, expected) => {
    expect(await applied(steps)).toEqual(expected);
  });

  it("applies the reply once when the effect is run twice on mount, and none after unmount", async () => {
    expect(await applied([["show", "a"], ["reply", "a"]], true)).toEqual(["a"]);
    expect(await applied([["show", "a"], ["unmount"], ["reply", "a"]], true)).toEqual([]);
  });

  it("hands the same requests to every render, so effects that list it do not run again", () => {
    const { result, rerender } = renderHook(() => useLatestRequest());
    const first = result.current;
    rerender();
    expect(result.current).toBe(first);
  });
});
