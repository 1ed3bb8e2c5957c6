import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useLoad } from "./useLoad";

describe("useLoad", () => {
  it("never shows what came for the last request in a render of a new one, not even the first", async () => {
    const loads = {
      day: () => Promise.resolve("the day's rows"),
      week: () => new Promise<string>(() => {}),
    };
    const seen: Array<{ query: string; data: string | null; loading: boolean }> = [];
    const { rerender } = renderHook(
      ({ query }: { query: "day" | "week" }) => {
        const loaded = useLoad(loads[query]);
        seen.push({ query, data: loaded.data, loading: loaded.loading });
        return loaded;
      },
      { initialProps: { query: "day" } },
    );
    await waitFor(() => expect(seen.at(-1)).toEqual({ query: "day", data: "the day's rows", loading: false }));

    rerender({ query: "week" });
    const week = seen.filter((render) => render.query === "week");
    expect(week.length).toBeGreaterThan(0);
    expect(week.every((render) => render.data === null && render.loading)).toBe(true);
  });
});
