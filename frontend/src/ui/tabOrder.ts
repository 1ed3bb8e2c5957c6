// Where Tab goes from an element, for a control that takes Tab over (a list
// that closes on it) and still hands the focus on as the page would.

const FOCUSABLE = "a[href], button, input, select, textarea, summary, [tabindex], [contenteditable='true']";

function inTabOrder(element: HTMLElement): boolean {
  return (
    element.tabIndex >= 0 &&
    !element.matches(":disabled") &&
    !element.closest("[inert]") &&
    (typeof element.checkVisibility !== "function" || element.checkVisibility({ visibilityProperty: true }))
  );
}

/**
 * The element Tab (`step` 1) or Shift+Tab (`step` -1) reaches from `from`,
 * leaving out those inside `skip`; within a modal dialog only its own. Null at
 * either end.
 */
export function tabNeighbour(from: HTMLElement, step: 1 | -1, skip?: Element | null): HTMLElement | null {
  const scope = from.closest('[role="dialog"][aria-modal="true"]') ?? document;
  const order = [...scope.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el === from || (inTabOrder(el) && !skip?.contains(el)));
  return order[order.indexOf(from) + step] ?? null;
}
