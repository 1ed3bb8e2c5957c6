import { ChevronLeft, ChevronRight } from "lucide-react";
import { useState } from "react";
import { clampPage, pageCount, paginationWindow } from "./pagination";

export const PAGE_SIZES = [10, 20, 50, 100];

/** Size selector, page text and page buttons of a table; none for a table without rows. */
export function Pager({
  page,
  pages,
  size,
  onPage,
  onSize,
}: {
  page: number;
  pages: number;
  size: number;
  onPage: (page: number) => void;
  onSize: (size: number) => void;
}) {
  // Nothing to page through: no "Page 1 of 0" under an empty table.
  if (pages === 0) return null;
  const window = paginationWindow(page, pages, 5);
  const button = "flex h-8 min-w-8 items-center justify-center rounded-md border px-2 text-sm disabled:opacity-40";
  return (
    <div className="mt-3 flex flex-wrap items-center justify-between gap-3 text-sm">
      <div className="flex items-center gap-3">
        <select aria-label="Select number of results" value={size} onChange={(e) => onSize(Number(e.target.value))} className="rounded-md border px-2 py-1">
          {PAGE_SIZES.map((n) => (
            <option key={n} value={n}>{`${n} / page`}</option>
          ))}
        </select>
        <span>{`Page ${page} of ${pages}`}</span>
      </div>
      <nav className="flex items-center gap-1" aria-label="pagination">
        <button type="button" aria-label="Go to previous page" disabled={page <= 1} onClick={() => onPage(page - 1)} className={button}>
          <ChevronLeft className="h-4 w-4" />
        </button>
        {window.leftEllipsis && <span aria-label="More pages">…</span>}
        {window.pages.map((n) => (
          <button key={n} type="button" aria-current={n === page ? "page" : undefined} onClick={() => onPage(n)} className={`${button} ${n === page ? "bg-gray-900 text-white" : ""}`}>
            {n}
          </button>
        ))}
        {window.rightEllipsis && <span aria-label="More pages">…</span>}
        <button type="button" aria-label="Go to next page" disabled={page >= pages} onClick={() => onPage(page + 1)} className={button}>
          <ChevronRight className="h-4 w-4" />
        </button>
      </nav>
    </div>
  );
}

/** The page of `rows` to show and the pager's state; the page is held within the pages there are. */
export function usePaging<T>(rows: readonly T[]) {
  const [page, setPage] = useState(1);
  const [size, setSize] = useState(PAGE_SIZES[0]);
  const pages = pageCount(rows.length, size);
  const current = clampPage(page, pages);
  return {
    shown: rows.slice((current - 1) * size, current * size),
    setPage,
    pager: { page: current, pages, size, onPage: setPage, onSize: setSize },
  };
}
