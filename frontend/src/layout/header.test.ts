import { describe, expect, it } from "vitest";
import { dayProgress, greeting, headerTitle } from "./header";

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
});
