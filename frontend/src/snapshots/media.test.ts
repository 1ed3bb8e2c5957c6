import { describe, expect, it } from "vitest";
import { appOptions, countText, groupMedia, mediaEntries, minutesSeconds, titleAndScreen } from "./media";

describe("media titles and groups", () => {
  it.each([
    ["Chrome 2", { title: "Chrome", screen: 2 }],
    ["2", { title: "Unknown App", screen: 2 }],
    ["Visual Studio Code", { title: "Visual Studio Code", screen: 1 }],
    [undefined, { title: "Unknown App", screen: 1 }],
  ])("%j is %j", (source, expected) => {
    expect(titleAndScreen(source)).toEqual(expected);
  });

  const at = (h: number, m: number) => new Date(2025, 2, 5, h, m).getTime() / 1000;
  const shot = (h: number, m: number, appName: string, windowTitle = "") => ({
    url: `/${h}${m}.webp`,
    metadata: { captureTime: at(h, m), appName, windowTitle },
  });

  it("titles screenshots by application, else by window, and drops items without a time", () => {
    const entries = mediaEntries([shot(9, 7, "unknown", "Chrome 2"), { url: "/x", metadata: {} }], "screenshot");
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ title: "Chrome", screenNote: " (Screen 2)", dateTime: "03/05/2025, 9:07:00 AM", person: "Unknown" });
  });

  it("groups by hour, orders groups and filters by application and day", () => {
    const entries = mediaEntries([shot(9, 7, "Code"), shot(10, 15, "Chrome"), shot(9, 50, "Chrome")], "screenshot");
    const groups = groupMedia(entries, { order: "new" });
    expect(groups.map((g) => [g.key, g.items.length])).toEqual([
      ["9:00 AM - 9:59 AM, March 5, 2025", 2],
      ["10:00 AM - 10:59 AM, March 5, 2025", 1],
    ]);
    expect(groupMedia(entries, { order: "old" })[0].key).toMatch(/^10:00 AM/);
    expect(groupMedia(entries, { order: "new", app: "Code" }).map((g) => g.items.length)).toEqual([1]);
    expect(groupMedia(entries, { order: "new", day: "2025-03-04" })).toEqual([]);
    expect(appOptions(entries).map((o) => o.id)).toEqual(["all", "Code", "Chrome"]);
  });

  it("sorts recordings newest first", () => {
    const entries = mediaEntries([shot(9, 0, "", "a"), shot(11, 0, "", "b")], "recording");
    expect(entries.map((e) => e.title)).toEqual(["b", "a"]);
    expect(entries[0].person).toBe("Unknown User");
  });

  it("reads the capture time as India's wall time when it is written with a Z", () => {
    const [entry] = mediaEntries([{ metadata: { captureTimeISO: "2025-03-05T10:15:00Z" } }], "screenshot");
    expect(entry.captured).toBe(Date.parse("2025-03-05T04:45:00Z"));
  });

  it.each([
    [1, "screenshot", "1 Screenshots"],
    [1, "recording", "1 Recording"],
    [2, "recording", "2 Recordings"],
  ] as const)("%i %s reads %s", (n, kind, text) => {
    expect(countText(n, kind)).toBe(text);
  });

  it("writes lengths as m:ss", () => {
    expect(minutesSeconds(125.7)).toBe("2:05");
    expect(minutesSeconds(Number.NaN)).toBe("0:00");
  });
});
