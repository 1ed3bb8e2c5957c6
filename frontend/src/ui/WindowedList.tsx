// A scrolling list that renders only the rows in view (and a few either
// side): a list of 100 000 rows costs the page a few dozen elements, not
// 100 000. Every row has the same height, so where a row lies follows from
// its index and two spacers stand in for the rows above and below the window.
import { useLayoutEffect, useRef, useState, type CSSProperties, type HTMLAttributes, type ReactNode } from "react";

/** The rows drawn beyond each edge of the view, so a short scroll shows no gap. */
const OVERSCAN = 8;

export interface WindowedListProps extends Omit<HTMLAttributes<HTMLUListElement>, "children"> {
  count: number;
  /** Every row's height in pixels. */
  rowHeight: number;
  /** The list's greatest height in pixels; it scrolls beyond that. */
  maxHeight: number;
  /** The row at `index`: an `<li>` that takes `style` (its fixed height) and a key. */
  renderRow: (index: number, style: CSSProperties) => ReactNode;
  /** A row to scroll into view, such as the one the keyboard marked. */
  revealIndex?: number;
}

/** The rows to draw for a scroll position: [first, last) within [0, count). */
export function visibleRange(scrollTop: number, viewHeight: number, rowHeight: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - OVERSCAN);
  const last = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + OVERSCAN);
  return [Math.min(first, last), last];
}

export function WindowedList({ count, rowHeight, maxHeight, renderRow, revealIndex, style, onScroll, ...list }: WindowedListProps) {
  const ref = useRef<HTMLUListElement>(null);
  const viewHeight = Math.min(maxHeight, count * rowHeight);
  // A list opened on a row (a saved choice) starts with that row in the middle of the view.
  const [scrollTop, setScrollTop] = useState(() =>
    revealIndex !== undefined && revealIndex >= 0 && revealIndex < count ? Math.max(0, (revealIndex + 0.5) * rowHeight - viewHeight / 2) : 0,
  );
  // A shorter list (a search narrowed it) may leave the old position past its end.
  const top = Math.min(scrollTop, Math.max(0, count * rowHeight - viewHeight));
  const [first, last] = visibleRange(top, viewHeight, rowHeight, count);

  // A new row to reveal moves the window in this render; the person's own
  // scrolling is left alone.
  const [revealed, setRevealed] = useState(revealIndex);
  if (revealed !== revealIndex) {
    setRevealed(revealIndex);
    if (revealIndex !== undefined && revealIndex >= 0 && revealIndex < count) {
      const rowTop = revealIndex * rowHeight;
      if (rowTop < top) setScrollTop(rowTop);
      else if (rowTop + rowHeight > top + viewHeight) setScrollTop(rowTop + rowHeight - viewHeight);
    }
  }
  // The list's own scroll position follows the window's.
  useLayoutEffect(() => {
    if (ref.current && ref.current.scrollTop !== top) ref.current.scrollTop = top;
  }, [top]);

  const rows: ReactNode[] = [];
  for (let index = first; index < last; index++) rows.push(renderRow(index, { height: rowHeight, boxSizing: "border-box" }));
  return (
    <ul
      {...list}
      ref={ref}
      style={{ ...style, maxHeight, overflowY: "auto" }}
      onScroll={(event) => {
        setScrollTop(event.currentTarget.scrollTop);
        onScroll?.(event);
      }}
    >
      {first > 0 && <li role="presentation" aria-hidden style={{ height: first * rowHeight }} />}
      {rows}
      {last < count && <li role="presentation" aria-hidden style={{ height: (count - last) * rowHeight }} />}
    </ul>
  );
}
