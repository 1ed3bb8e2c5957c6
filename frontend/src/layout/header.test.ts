import { describe, expect, it } from "vitest";
import { dayProgress, greeting, headerTitle } from "./header";
import { NAV_ITEMS, unavailableReason } from "./navItems";

describe("layout header", () => {
  it.each([
    [0, "Good Morning"],
    [11, "Good Morning"],
    [12, "Good Afternoon"],
    [17, "Good Afternoon"],
    [18, "Good Evening"],
    [23, "Good Evening"],
  ])("hour %i greets with %s", (hour, text) => {
    expect(greeting(hour)).toBe(text);
  });

  it.each([
    ["/edit-time", "Edit Time"],
    ["/snapshots", "My Screenshots"],
    ["/somewhere", "Tracking"],
  ])("path %s is titled %s", (path, title) => {
    expect(headerTitle(path)).toBe(title);
  });

  it.each([
    [0, 0, 0, "red"],
    [100, 0, 0, "red"],
    [1439, 3600, 39, "red"],
    [1440, 3600, 40, "yellow"],
    [2700, 3600, 75, "yellow"],
    [3000, 3600, 83, "green"],
    [99.996, 100, 100, "green"],
    [7200, 3600, 100, "green"],
  ])("%i of %i seconds shows %i%% in %s", (tracked, target, value, variant) => {
    expect(dayProgress(tracked, target)).toEqual({ value, variant });
  });

  const entry = (name: string) => NAV_ITEMS.find((item) => item.name === name)!;
  it.each([
    ["Analytics", true, [], "Not available yet"],
    ["Analytics", false, [], "Not available yet"],
    ["Analytics", true, ["/analytics"], null],
    ["Analytics", false, ["/analytics"], "Not available in offline mode"],
    ["Settings", false, ["/settings"], null],
    ["Help", true, ["/"], "Not available yet"],
  ])("%s, online %s, with the screens %j: %s", (name, online, screens, reason) => {
    expect(unavailableReason(entry(name), online, screens)).toBe(reason);
  });

  it("every entry leads to a screen", () => {
    expect(NAV_ITEMS.filter((item) => unavailableReason(item, true) === null).map((item) => item.name)).toEqual([
      "Tracking",
      "Analytics",
      "My Screenshots",
      "Edit Time",
      "My Requests",
      "Settings",
      "Help",
    ]);
  });
});
