import { describe, expect, it } from "vitest";
import { entryOfId, rankTimezones, searchTimezones, shownEntry, timezoneGroups, zoneOffset } from "./zoneTable";

const JANUARY = new Date("2026-01-15T12:00:00Z");
const groups = timezoneGroups(JANUARY);
const names = (query: string) => searchTimezones(groups, query).flatMap((g) => g.entries.map((e) => e.name));
const ranked = (query: string) => rankTimezones(groups, query).map((e) => e.name);
const entry = (name: string) => groups.flatMap((g) => g.entries).find((e) => e.name === name)!;

describe("time-zone entries", () => {
  it("lists every country by continent with its zone's offset", () => {
    expect(groups.map((g) => [g.continent, g.entries.length])).toEqual([
      ["America", 45],
      ["Africa", 54],
      ["Asia", 48],
      ["Europe", 46],
      ["Oceania", 16],
    ]);
    const india = groups[2].entries[11];
    expect(india).toMatchObject({ name: "India", code: "IN", zone: "Asia/Kolkata", offset: "GMT+5:30", id: "Asia-IN-GMT530-11", flag: "🇮🇳" });
    expect(entry("United Kingdom").offset).toBe("GMT+0");
  });

  it("follows daylight saving time from the zone data", () => {
    expect(zoneOffset("America/New_York", JANUARY)).toBe("GMT-5");
    expect(zoneOffset("America/New_York", new Date("2026-07-15T12:00:00Z"))).toBe("GMT-4");
    expect(zoneOffset("Asia/Kathmandu", JANUARY)).toBe("GMT+5:45");
    expect(zoneOffset("Not/A_Zone", JANUARY)).toBeNull();
  });

  it.each([
    ["indon", ["Indonesia"]],
    // The Indian Ocean zones are "Indian/…".
    ["ind", ["Comoros", "Madagascar", "Mauritius", "Seychelles", "India", "Indonesia", "Maldives"]],
    ["kingdom", ["United Kingdom"]],
    ["united k", ["United Kingdom"]],
    ["GB", ["United Kingdom"]],
    ["kolkata", ["India"]],
    ["asia/kolk", ["India"]],
    ["utc+5:30", ["India", "Sri Lanka"]],
    ["GMT+5:3", ["India", "Sri Lanka"]],
    ["brazil (brasilia", ["Brazil (Brasília Time)"]],
    ["eastern", ["Canada (Eastern Time)", "United States (Eastern Time)", "Australia (Eastern Standard Time)"]],
    ["zzz", []],
  ])("a search for %j finds %j", (query, found) => {
    expect(names(query)).toEqual(found);
  });

  it.each([
    // The country whose name starts with the text, then the zones and cities that do, then the rest.
    ["india", ["India", "Comoros", "Madagascar", "Mauritius", "Seychelles", "Maldives"]],
    ["ind", ["India", "Indonesia", "Comoros", "Madagascar", "Mauritius", "Seychelles", "Maldives"]],
    ["kolkata", ["India"]],
    ["united k", ["United Kingdom"]],
    ["kingdom", ["United Kingdom"]],
    ["sao", ["Sao Tome and Principe", "Brazil (Brasília Time)"]],
    ["new york", ["United States (Eastern Time)"]],
    ["eastern", ["Canada (Eastern Time)", "United States (Eastern Time)", "Australia (Eastern Standard Time)"]],
    ["europe/par", ["France"]],
  ])("a search for %j ranks %j", (query, found) => {
    expect(ranked(query)).toEqual(found);
  });

  it("ranks a name starting with the text before a zone starting with it, and both before other matches", () => {
    // "ca": Cameroon, Canada, Cape Verde … by name; Africa/Casablanca (Morocco), America/Caracas … by city; "CA" as a code is a plain match.
    const order = ranked("ca");
    const first = (name: string) => order.indexOf(name);
    expect(first("Canada (Atlantic Time)")).toBeLessThan(first("Morocco"));
    expect(first("Cameroon")).toBeLessThan(first("Venezuela"));
    expect(order.slice(0, 3)).toEqual(["Canada (Atlantic Time)", "Canada (Central Time)", "Canada (Eastern Time)"]);
  });

  it("a search for nothing lists every entry, one for UTC or GMT the zones on UTC", () => {
    expect(names("  ")).toHaveLength(209);
    const onUtc = groups.flatMap((g) => g.entries).filter((e) => e.offset === "GMT+0");
    expect(onUtc.length).toBeGreaterThan(10);
    for (const query of ["utc", "GMT", "utc+0", "gmt-0", "UTC +0"]) expect(names(query)).toEqual(onUtc.map((e) => e.name));
    expect(names("united").length).toBe(6);
  });

  it.each([
    // typed, every offset found: the zones of that offset and no other
    ["utc+5:30", ["GMT+5:30"]],
    ["utc +5:30", ["GMT+5:30"]],
    ["+5:30", ["GMT+5:30"]],
    ["gmt+5", ["GMT+5"]],
    ["utc+5:", ["GMT+5", "GMT+5:30", "GMT+5:45"]],
    ["utc-3", ["GMT-3"]],
    ["utc-3:3", ["GMT-3:30"]],
    ["utc+1", ["GMT+1"]],
    ["utc+10", ["GMT+10"]],
    ["utc+05", ["GMT+5"]],
    ["utc+9 japan", ["GMT+9"]],
  ])("a search for %j finds the zones on %j", (query, offsets) => {
    const found = searchTimezones(groups, query).flatMap((g) => g.entries);
    expect(found.length).toBeGreaterThan(0);
    expect([...new Set(found.map((e) => e.offset))].sort()).toEqual(offsets);
  });

  it("a letter of UTC or GMT is still the start of a name, not every offset", () => {
    expect(names("u")).toContain("Uganda");
    expect(names("u")).toContain("Mongolia"); // Ulaanbaatar
    expect(names("u")).not.toContain("India");
    expect(names("gm")).toEqual(["Gambia"]); // its code
  });

  it("finds an entry by either stored id form, also one saved in another season", () => {
    const india = entry("India");
    expect(entryOfId(groups, "Asia-IN-GMT530-11")).toBe(india);
    expect(entryOfId(groups, "Asia-IN-AsiaKolkata-11")).toBe(india);
    expect(entryOfId(groups, "America-US-AmericaNewYork-17")?.name).toBe("United States (Eastern Time)");
    const summerId = entry("United States (Eastern Time)").id.replace("GMT5", "GMT4");
    expect(entryOfId(groups, summerId)?.name).toBe("United States (Eastern Time)");
    expect(entryOfId(groups, "Asia-XX-GMT530-11")).toBeUndefined();
  });

  it.each([
    // value, remembered, computer's zone, shown
    ["Asia-IN-GMT530-11", "Japan", "Europe/Paris", "India"],
    ["Europe/Berlin", null, "Europe/Paris", "Germany"],
    ["GMT+5:30", "Sri Lanka", "Europe/Paris", "Sri Lanka"],
    ["GMT+5:30", "Japan", "Asia/Colombo", "Sri Lanka"],
    ["GMT+5:30", "Japan", "Europe/Paris", "GMT+5:30"],
    ["UTC", null, "America/New_York", "UTC"],
    ["", null, "Asia/Tokyo", "Japan"],
    ["", null, "Asia/Novosibirsk", "India"],
    ["", "Japan", "Europe/Paris", "Japan"],
    ["", null, "Europe/Paris", "France"],
    ["", null, "Etc/Unknown", null],
    ["nonsense", "Japan", "Etc/Unknown", "Japan"],
  ])("%j (last chosen %j, computer on %s) shows %j", (value, remembered, computer, shown) => {
    const result = shownEntry(groups, value, remembered ? entry(remembered) : null, computer);
    expect(result?.name ?? null).toBe(shown);
  });

  it("a saved offset no country is chosen for shows as itself", () => {
    expect(shownEntry(groups, "UTC", null, "America/New_York")).toMatchObject({ name: "UTC", offset: "GMT+0", code: "" });
    expect(shownEntry(groups, "GMT+5:30", null, "Europe/Paris")).toMatchObject({ offset: "GMT+5:30", zone: "GMT+5:30" });
  });
});
