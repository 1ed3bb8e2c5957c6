import { describe, expect, it } from "vitest";
import { localZone } from "../time/zonedTime";
import { resolveDisplayTimeZone } from "./userZone";

describe("display zone", () => {
  it.each([
    ["Asia-IN-AsiaKolkata-11", "Asia/Kolkata"],
    ["America-US-AmericaNewYork-17", "America/New_York"],
    ["Europe/Berlin", "Europe/Berlin"],
    [null, "Asia/Kolkata"],
    ["", "Asia/Kolkata"],
    ["Asia-IN-GMT530-11", "Asia/Kolkata"],
    ["GMT+5:30", "GMT+5:30"],
    ["UTC-4", "GMT-4"],
    ["GMT+0", "UTC"],
    ["UTC", "UTC"],
    ["Mars/Olympus", localZone()],
  ])("%j resolves to %s", (stored, zone) => {
    expect(resolveDisplayTimeZone(stored)).toBe(zone);
  });
});
