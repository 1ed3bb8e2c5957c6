import { describe, expect, it } from "vitest";
import { clampPage, pageCount, paginationWindow } from "./pagination";

describe("pagination", () => {
  it.each([
    [1, 10, [1, 2, 3, 4], false, true],
    [5, 10, [4, 5, 6], true, true],
    [10, 10, [7, 8, 9, 10], true, false],
    [5, 5, [1, 2, 3, 4, 5], false, false],
    [3, 0, [], false, false],
    [99, 10, [7, 8, 9, 10], true, false],
  ])("page %i of %i shows %j", (current, total, pages, left, right) => {
    expect(paginationWindow(current, total, 5)).toEqual({ pages, leftEllipsis: left, rightEllipsis: right });
  });

  it("counts pages and holds the page within them", () => {
    expect(pageCount(41, 10)).toBe(5);
    expect(pageCount(0, 10)).toBe(0);
    expect(clampPage(5, 1)).toBe(1);
    expect(clampPage(0, 3)).toBe(1);
  });
});
