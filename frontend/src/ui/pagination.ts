// Page numbers of the insight tables.

export interface PageWindow {
  pages: number[];
  leftEllipsis: boolean;
  rightEllipsis: boolean;
}

/** The number of pages for `rows` rows of `size`. */
export function pageCount(rows: number, size: number): number {
  return size > 0 ? Math.ceil(rows / size) : 0;
}

/** The current page held within 1 and the page count (1 when there are no pages). */
export function clampPage(page: number, total: number): number {
  return Math.min(Math.max(1, Math.floor(page) || 1), Math.max(1, total));
}

/** Up to `items` page numbers around page `current` of `total`, with the ellipses to show. */
export function paginationWindow(current: number, total: number, items: number): PageWindow {
  const c = clampPage(current, total);
  const half = Math.floor(items / 2);
  const leftEllipsis = total > items && c - 1 > items / 2;
  const rightEllipsis = total > items && total - c + 1 > items / 2;
  if (total <= items) return { pages: range(1, total), leftEllipsis, rightEllipsis };
  let start = Math.max(1, c - half);
  let end = Math.min(total, c + half);
  if (start === 1) end = items;
  if (end === total) start = total - items + 1;
  if (leftEllipsis) start += 1;
  if (rightEllipsis) end -= 1;
  return { pages: range(start, end), leftEllipsis, rightEllipsis };
}

function range(from: number, to: number): number[] {
  const out: number[] = [];
  for (let n = from; n <= to; n++) out.push(n);
  return out;
}
