import { describe, expect, it } from "vitest";
import { barPercent } from "./PercentBar";

describe("bars", () => {
  it.each([
    [123.456, 100],
    [-5, 0],
    [33.333, 33.33],
    ["12.5", 12.5],
    ["x", 0],
  ])("a bar of %j shows %s%%", (value, percent) => {
    expect(barPercent(value)).toBe(percent);
  });
});
