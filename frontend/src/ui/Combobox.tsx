// A button that opens a searchable list in a popover: the one combobox of the
// screens. It follows the combobox-with-listbox pattern: the search field
// owns the focus and names the active option, the arrow keys, Home and End
// move through the options, Enter chooses, Escape closes and gives the focus
// back to the button, Tab closes and goes on from the button as it goes on
// from a select, and typing on the closed button opens it with the typed text
// as the search. It opens on the chosen option, marked and in view; a search
// marks its first match. A search that keeps nothing says so beside the list,
// which is then gone: a listbox holds options only.
import * as Popover from "@radix-ui/react-popover";
import { Check, ChevronsUpDown } from "lucide-react";
import { useId, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { MARKED_ROW } from "./marks";
import { tabNeighbour } from "./tabOrder";
import { WindowedList } from "./WindowedList";

// Options and headings keep one height, so a list of any length draws only
// the rows in view (16rem of them).
const ROW_HEIGHT = 32;
const LIST_HEIGHT = 256;

export interface ComboboxOption {
  value: string;
  /** The option's accessible name and, without `content`, its text. */
  label: string;
  content?: ReactNode;
  /** A heading the option is listed under. */
  group?: string;
}

type Filter = (options: readonly ComboboxOption[], query: string) => readonly ComboboxOption[];

/** The options a search text keeps: by `filter`, else those whose label holds the text. */
function kept(options: readonly ComboboxOption[], filter: Filter | undefined, query: string): readonly ComboboxOption[] {
  return filter ? filter(options, query) : options.filter((o) => o.label.toLowerCase().includes(query.trim().toLowerCase()));
}

export function Combobox({
  id,
  label,
  options,
  value,
  onChange,
  filter,
  shown,
  placeholder,
  searchLabel,
  searchPlaceholder,
  emptyText,
  footer,
}: {
  id?: string;
  /** The accessible name of the button. */
  label: string;
  options: readonly ComboboxOption[];
  value: string | null;
  onChange: (value: string) => void;
  /** The options a search text keeps; by default those whose label holds it. */
  filter?: Filter;
  /** What the button shows for the value; by default the chosen option's label. */
  shown?: ReactNode;
  placeholder: string;
  searchLabel: string;
  searchPlaceholder: string;
  emptyText: string;
  /** A line under the list. */
  footer?: ReactNode;
}) {
  const listId = useId();
  const emptyId = `${listId}-empty`;
  const trigger = useRef<HTMLButtonElement>(null);
  const popup = useRef<HTMLDivElement>(null);
  // Set when Tab closed the list: the focus has gone on, not back to the button.
  const leftByTab = useRef(false);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(-1);
  const matches = useMemo(() => kept(options, filter, query), [filter, options, query]);
  const listed = matches.length > 0;
  // The list's rows: each group's heading before its first option, then the options.
  const rows = useMemo(() => {
    const out: ({ heading: string } | { option: ComboboxOption; index: number })[] = [];
    matches.forEach((option, index) => {
      if (option.group !== undefined && option.group !== matches[index - 1]?.group) out.push({ heading: option.group });
      out.push({ option, index });
    });
    return out;
  }, [matches]);
  const rowOfActive = rows.findIndex((row) => "option" in row && row.index === active);
  const chosen = options.find((o) => o.value === value);
  const optionId = (index: number) => `${listId}-option-${index}`;

  // Opened without a search, the list marks and shows the chosen option; a
  // search marks its first match. The marked option is always the one Enter takes.
  const openWith = (text: string) => {
    setQuery(text);
    setActive(text === "" ? Math.max(0, kept(options, filter, "").findIndex((o) => o.value === value)) : 0);
    setOpen(true);
  };
  const choose = (option: ComboboxOption | undefined) => {
    if (!option) return;
    setOpen(false);
    onChange(option.value);
  };
  const move = (index: number) => {
    if (matches.length === 0) return;
    const next = Math.max(0, Math.min(matches.length - 1, index));
    setActive(next);
  };

  const leave = (back: boolean) => {
    const next = trigger.current && tabNeighbour(trigger.current, back ? -1 : 1, popup.current);
    setOpen(false);
    if (!next) return;
    leftByTab.current = true;
    next.focus();
  };

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      leave(event.shiftKey);
      return;
    }
    const steps: Record<string, () => void> = {
      ArrowDown: () => move(active + 1),
      ArrowUp: () => move(active - 1),
      Home: () => move(0),
      End: () => move(matches.length - 1),
      PageDown: () => move(active + 10),
      PageUp: () => move(active - 10),
      Enter: () => choose(matches[active]),
    };
    const step = steps[event.key];
    if (!step) return;
    event.preventDefault();
    step();
  };

  return (
    <Popover.Root open={open} onOpenChange={(next) => (next ? openWith("") : setOpen(false))}>
      <Popover.Trigger asChild>
        <button
          ref={trigger}
          id={id}
          type="button"
          role="combobox"
          aria-label={label}
          aria-haspopup="listbox"
          aria-expanded={open}
          aria-controls={open ? (listed ? listId : emptyId) : undefined}
          onKeyDown={(event) => {
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              event.preventDefault();
              openWith("");
            } else if (event.key.length === 1 && event.key !== " " && !event.ctrlKey && !event.metaKey && !event.altKey) {
              event.preventDefault();
              openWith(event.key);
            }
          }}
          className="flex w-full items-center justify-between gap-2 rounded-md border bg-white px-3 py-2 text-left text-sm focus:outline-2 focus:outline-offset-1"
        >
          <span className={chosen || shown ? "truncate" : "truncate text-gray-600"}>{shown ?? chosen?.label ?? placeholder}</span>
          <ChevronsUpDown className="h-4 w-4 shrink-0 text-gray-500" aria-hidden />
        </button>
      </Popover.Trigger>
      <Popover.Content
        ref={popup}
        aria-label={label}
        align="start"
        sideOffset={4}
        className="z-50 w-[var(--radix-popover-trigger-width)] min-w-[16rem] rounded-md border bg-white p-1 shadow-lg"
        onOpenAutoFocus={(event) => {
          // The search field takes the focus, not the first focusable element.
          event.preventDefault();
          document.getElementById(`${listId}-search`)?.focus();
          if (active >= 0) document.getElementById(optionId(active))?.scrollIntoView?.({ block: "center" });
        }}
        onCloseAutoFocus={(event) => {
          if (!leftByTab.current) return;
          leftByTab.current = false;
          event.preventDefault();
        }}
      >
        <input
          id={`${listId}-search`}
          role="combobox"
          aria-label={searchLabel}
          aria-expanded={listed}
          aria-controls={listed ? listId : undefined}
          aria-autocomplete="list"
          aria-activedescendant={active >= 0 && active < matches.length ? optionId(active) : undefined}
          placeholder={searchPlaceholder}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setActive(0);
          }}
          onKeyDown={onSearchKey}
          className="mb-1 w-full rounded border px-2 py-1.5 text-sm"
        />
        {/* Always there, so that a screen reader hears the text when a search comes to keep nothing. */}
        <p id={emptyId} role="status" className={listed ? "sr-only" : "px-2 py-1.5 text-sm text-gray-600"}>
          {listed ? "" : emptyText}
        </p>
        {listed && (
          <WindowedList
            id={listId}
            role="listbox"
            aria-label={label}
            count={rows.length}
            rowHeight={ROW_HEIGHT}
            maxHeight={LIST_HEIGHT}
            revealIndex={rowOfActive}
            renderRow={(rowIndex, style) => {
              const row = rows[rowIndex];
              if ("heading" in row)
                return (
                  <li key={`group-${row.heading}`} role="presentation" style={style} className="flex items-end px-2 pb-1 text-xs font-semibold text-gray-600">
                    {row.heading}
                  </li>
                );
              const { option, index } = row;
              return (
                <li
                  key={option.value}
                  id={optionId(index)}
                  role="option"
                  aria-selected={option.value === value}
                  aria-setsize={matches.length}
                  aria-posinset={index + 1}
                  style={style}
                  onPointerMove={() => active !== index && setActive(index)}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(option)}
                  className={`flex cursor-pointer items-center gap-2 rounded px-2 text-sm ${index === active ? MARKED_ROW : ""} ${
                    option.value === value ? "font-medium" : ""
                  }`}
                >
                  {/* A row keeps its height: a long name is cut, and shown whole on hover. */}
                  <span className="flex-1 truncate" title={option.label}>
                    {option.content ?? option.label}
                  </span>
                  {option.value === value && <Check className="h-4 w-4" aria-hidden />}
                </li>
              );
            }}
          />
        )}
        {footer && <p className="mt-1 border-t px-2 pt-1 text-xs text-gray-600">{footer}</p>}
      </Popover.Content>
    </Popover.Root>
  );
}
