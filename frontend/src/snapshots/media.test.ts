import { describe, expect, it } from "vitest";
import { appOptions, countText, groupMedia, lengthText, mediaEntries, minutesSeconds, titleAndScreen } from "./media";

describe("media titles and groups", () => {
  it.each([
    ["Chrome 2", { title: "Chrome", screen: 2 }],
    ["2", { title: "Unknown App", screen: 2 }],
    ["Visual Studio Code", { title: "Visual Studio Code", screen: 1 }],
    [undefined, { title: "Unknown App", screen: 1 }],
  ])("%j is %j", (source, expected) => {
    expect(titleAndScreen(source)).toEqual(expected);
  });

  const at = (h: number, m: number) => Date.UTC(2025, 2, 5, h, m) / 1000;
  const plain = (text: string) => text.replace(/[\u202f\u2009]/g, " ");
  const shot = (h: number, m: number, appName: string, windowTitle = "") => ({
    url: `/${h}${m}.webp`,
    metadata: { captureTime: at(h, m), appName, windowTitle },
  });

  it("titles screenshots by application, else by window, and drops items without a time", () => {
    const entries = mediaEntries([shot(9, 7, "unknown", "Chrome 2"), { url: "/x", metadata: {} }], "screenshot", "UTC");
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ title: "Chrome", screenNote: " (Screen 2)", person: "Unknown", day: "2025-03-05" });
    expect(plain(entries[0].dateTime)).toBe("Mar 5, 2025, 9:07 AM");
  });

  it("groups by hour, newest or oldest first, and filters by application and day", () => {
    const entries = mediaEntries([shot(9, 7, "Code"), shot(10, 15, "Chrome"), shot(9, 50, "Chrome")], "screenshot", "UTC");
    const keys = (order: "new" | "old") => groupMedia(entries, { order }, "UTC").map((g) => [plain(g.key), g.items.map((e) => e.url)]);
    expect(keys("new")).toEqual([
      ["10:00 – 10:59 AM, Mar 5, 2025", ["/1015.webp"]],
      ["9:00 – 9:59 AM, Mar 5, 2025", ["/950.webp", "/97.webp"]],
    ]);
    expect(keys("old")).toEqual([
      ["9:00 – 9:59 AM, Mar 5, 2025", ["/97.webp", "/950.webp"]],
      ["10:00 – 10:59 AM, Mar 5, 2025", ["/1015.webp"]],
    ]);
    expect(groupMedia(entries, { order: "new", app: "Code" }, "UTC").map((g) => g.items.length)).toEqual([1]);
    expect(groupMedia(entries, { order: "new", day: "2025-03-04" }, "UTC")).toEqual([]);
    expect(appOptions(entries).map((o) => o.id)).toEqual(["all", "Code", "Chrome"]);
  });

  it("groups by the hours of the user's zone", () => {
    const entries = mediaEntries([shot(9, 20, "Code"), shot(9, 40, "Code"), shot(18, 40, "Code")], "screenshot", "GMT+5:30");
    expect(groupMedia(entries, { order: "old" }, "GMT+5:30").map((g) => [plain(g.key), g.items.length])).toEqual([
      ["2:00 – 2:59 PM, Mar 5, 2025", 1],
      ["3:00 – 3:59 PM, Mar 5, 2025", 1],
      ["12:00 – 12:59 AM, Mar 6, 2025", 1],
    ]);
    expect(entries[2].day).toBe("2025-03-06");
  });

  it("sorts recordings newest first", () => {
    const entries = mediaEntries([shot(9, 0, "", "a"), shot(11, 0, "", "b")], "recording", "UTC");
    expect(entries.map((e) => e.title)).toEqual(["b", "a"]);
    expect(entries[0].person).toBe("Unknown User");
  });

  it("reads the capture time as India's wall time when it is written with a Z", () => {
    const [entry] = mediaEntries([{ metadata: { captureTimeISO: "2025-03-05T10:15:00Z" } }], "screenshot", "UTC");
    expect(entry.captured).toBe(Date.parse("2025-03-05T04:45:00Z"));
  });

  it.each([
    [1, "screenshot", "1 Screenshot"],
    [3, "screenshot", "3 Screenshots"],
    [0, "recording", "0 Recordings"],
    [1, "recording", "1 Recording"],
    [2, "recording", "2 Recordings"],
  ] as const)("%i %s reads %s", (n, kind, text) => {
    expect(countText(n, kind)).toBe(text);
  });

  it("writes lengths as m:ss", () => {
    expect(minutesSeconds(125.7)).toBe("2:05");
    expect(minutesSeconds(Number.NaN)).toBe("0:00");
    // A recording's length is to the nearest second: an MP4 of one second says 0.99999.
    expect([0.99999, 125.7, 59.4, Number.POSITIVE_INFINITY].map(lengthText)).toEqual(["0:01", "2:06", "0:59", "0:00"]);
  });
});
