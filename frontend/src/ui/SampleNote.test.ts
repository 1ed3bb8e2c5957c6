import { describe, expect, it } from "vitest";
import { sampleNoteText } from "./SampleNote";

describe("the sample mark", () => {
  it.each([
    [{ sample: true, sampleDays: ["2026-12-24", "2026-12-18", "2026-12-19"] }, "Sample data: Dec 18 – Dec 24 are a ready-made example, not your own tracking."],
    [{ sample: true, sampleDays: ["2026-12-23"] }, "Sample data: Dec 23 is a ready-made example, not your own tracking."],
    [{ sample: true }, "Sample data: This is a ready-made example, not your own tracking."],
    [{ sample: false, sampleDays: ["2026-12-23"] }, null],
    [{ data: {} }, null],
    [null, null],
  ])("a reply %j reads %j", (reply, text) => {
    expect(sampleNoteText(reply)).toBe(text);
  });
});
