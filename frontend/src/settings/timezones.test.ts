import { describe, expect, it } from "vitest";
import { searchTimezones, shownEntry, timezoneGroups, zoneOffset } from "./timezones";

const JANUARY = new Date("2026-01-15T12:00:00Z");
const groups = timezoneGroups(JANUARY);
const names = (query: string) => searchTimezones(groups, query).flatMap((g) => g.entries.map((e) => e.name));

describe("time-zone entries", () => {
  it("lists every country by continent with its zone's offset", () => {
    expect(groups.map((g) => [g.continent, g.entries.length])).toEqual([
      ["America", 45],
      ["Africa", 54],
      ["Asia", 46],
      ["Europe", 46],
      ["Oceania", 15],
    ]);
    const india = groups[2].entries[11];
    expect(india).toMatchObject({ name: "India", code: "IN", offset: "GMT+5:30", id: "Asia-IN-GMT530-11", flag: "🇮🇳" });
    expect(groups[3].entries.find((e) => e.name === "United Kingdom")?.offset).toBe("GMT+0");
  });

  it("follows daylight saving time from the zone data", () => {
    expect(zoneOffset("America/New_York", JANUARY)).toBe("GMT-5");
    expect(zoneOffset("America/New_York", new Date("2026-07-15T12:00:00Z"))).toBe("GMT-4");
    expect(zoneOffset("Asia/Kathmandu", JANUARY)).toBe("GMT+5:45");
    expect(zoneOffset("Not/A_Zone", JANUARY)).toBeNull();
  });

  it("matches a search at the start of the name, ignoring case and accents", () => {
    expect(names("ind")).toEqual(["India", "Indonesia"]);
    expect(names("gmt")).toEqual([]);
    expect(names("UNITED").sort()).toEqual([
      "United Arab Emirates",
      "United Kingdom",
      "United States (Central Time)",
      "United States (Eastern Time)",
      "United States (Mountain Time)",
      "United States (Pacific Time)",
    ]);
    expect(names("brazil (brasilia")).toEqual(["Brazil (Brasília Time)"]);
    expect(names("  ").length).toBe(206);
  });

  it("shows the named entry, else the remembered one, else a default from the computer's zone", () => {
    const india = groups[2].entries[11];
    const japan = groups[2].entries.find((e) => e.code === "JP")!;
    expect(shownEntry(groups, india.id, japan, "Europe/Paris")).toBe(india);
    expect(shownEntry(groups, japan, null, "Europe/Paris")).toBe(japan);
    expect(shownEntry(groups, "GMT+5:30", japan, "Europe/Paris")).toBe(japan);
    expect(shownEntry(groups, "GMT+5:30", null, "Asia/Tokyo")).toBe(india);
    expect(shownEntry(groups, "", null, "Europe/Paris")?.name).toBe("Antigua and Barbuda");
  });
});
