import type { KeyboardEvent, ReactNode, Ref } from "react";

/** The id of a tab of the row whose panel has the id `panelId`. */
export function tabId(panelId: string, key: string): string {
  return `${panelId}-tab-${key}`;
}

/**
 * A row of tabs that all show in one panel (`panelId`); `extra` joins the row
 * after them (the range picker's tab, a `role="tab"` element of its own). Only
 * the chosen tab is a Tab stop; the arrow keys, Home and End move along the
 * row, choosing each tab they reach (the extra one is only focused: it opens
 * something of its own).
 */
export function Tabs<K extends string>({
  tabs,
  value,
  onChange,
  panelId,
  label,
  extra,
}: {
  tabs: readonly (readonly [K, string])[];
  value: K;
  onChange: (key: K) => void;
  panelId: string;
  label: string;
  extra?: ReactNode;
}) {
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const steps: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1 };
    if (!(event.key in steps) && event.key !== "Home" && event.key !== "End") return;
    const row = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')];
    const at = row.indexOf(document.activeElement as HTMLElement);
    if (at < 0 || row.length === 0) return;
    event.preventDefault();
    const next = event.key === "Home" ? 0 : event.key === "End" ? row.length - 1 : (at + steps[event.key] + row.length) % row.length;
    row[next].focus();
    const key = row[next].dataset.tab as K | undefined;
    if (key !== undefined && key !== value) onChange(key);
  };
  const chosen = tabs.some(([key]) => key === value);
  return (
    <div role="tablist" aria-label={label} onKeyDown={onKeyDown} className="flex items-center gap-1 rounded-lg bg-gray-100 p-1">
      {tabs.map(([key, text], index) => {
        const selected = value === key;
        return (
          <button
            key={key}
            id={tabId(panelId, key)}
            data-tab={key}
            type="button"
            role="tab"
            aria-selected={selected}
            aria-controls={panelId}
            tabIndex={selected || (!chosen && !extra && index === 0) ? 0 : -1}
            onClick={() => onChange(key)}
            className={`rounded-md px-3 py-1.5 text-sm ${selected ? "bg-white shadow" : "text-gray-600"}`}
          >
            {text}
          </button>
        );
      })}
      {extra}
    </div>
  );
}

/** The panel the tabs of `Tabs` show in, named by the chosen tab. */
export function TabPanel({
  id,
  value,
  children,
  className,
  ref,
  tabIndex,
}: {
  id: string;
  value: string;
  children: ReactNode;
  className?: string;
  /** For a screen that moves the focus to what the panel shows (with `tabIndex` -1). */
  ref?: Ref<HTMLDivElement>;
  tabIndex?: number;
}) {
  return (
    <div ref={ref} role="tabpanel" id={id} aria-labelledby={tabId(id, value)} tabIndex={tabIndex} className={className}>
      {children}
    </div>
  );
}
