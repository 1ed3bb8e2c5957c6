import { describe, expect, it } from "vitest";
import { parseClockInput } from "./clockInput";

describe("parseClockInput", () => {
  it.each([
    ["9:05", 9 * 60 + 5],
    ["21:05", 21 * 60 + 5],
    ["9:05 PM", 21 * 60 + 5],
    ["9:05pm", 21 * 60 + 5],
    ["12:00 AM", 0],
    ["12:30 p.m.", 12 * 60 + 30],
    ["11:34 PM", 23 * 60 + 34],
    ["2334", 23 * 60 + 34],
    ["905", 9 * 60 + 5],
    ["9 pm", 21 * 60],
    ["7", 7 * 60],
    ["10:15:30", 10 * 60 + 15],
    [" 10.15 ", 10 * 60 + 15],
  ])("reads %j as %i", (text, minutes) => {
    expect(parseClockInput(text)).toBe(minutes);
  });

  it.each(["", "24:00", "9:60", "13:00 PM", "0:10 am", "noon", "9:5", "12345", "-1:00"])("refuses %j", (text) => {
    expect(parseClockInput(text)).toBeNull();
  });
});
