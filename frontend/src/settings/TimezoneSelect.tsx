import { useAtom } from "jotai";
import { Check, ChevronsUpDown } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { timezoneAtom } from "../state/atoms";
import { searchTimezones, shownEntry, timezoneGroups, type TimezoneEntry } from "../zones/zoneTable";

interface Props {
  /** An entry id, an entry, or any other text (such as a zone loaded from the service). */
  value: unknown;
  onChange: (entry: TimezoneEntry) => void;
}

/** A searchable list of countries by continent with their current GMT offsets. */
export function TimezoneSelect({ value, onChange }: Props) {
  const groups = useMemo(() => timezoneGroups(), []);
  const [remembered, setRemembered] = useAtom(timezoneAtom);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const box = useRef<HTMLDivElement>(null);
  const shown = shownEntry(groups, value, remembered);
  const namesEntry = typeof value === "string" && groups.some((g) => g.entries.some((e) => e.id === value));

  useEffect(() => {
    if (namesEntry && shown && shown.id !== remembered?.id) setRemembered(shown);
  }, [namesEntry, shown, remembered, setRemembered]);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open]);

  const choose = (entry: TimezoneEntry) => {
    setOpen(false);
    setQuery("");
    setRemembered(entry);
    onChange(entry);
  };

  const matches = searchTimezones(groups, query);
  return (
    <div ref={box} className="relative">
      <button
        type="button"
        id="timezone"
        role="combobox"
        aria-expanded={open}
        aria-controls="timezone-list"
        onClick={() => setOpen(!open)}
        className="flex w-full items-center justify-between rounded-md border px-3 py-2 text-left text-sm"
      >
        {shown ? (
          <span className="flex items-center gap-2">
            <span aria-hidden>{shown.flag}</span>
            <span>{shown.code || shown.name}</span>
            {shown.offset !== shown.name && <span>{shown.offset}</span>}
          </span>
        ) : (
          <span className="text-muted-foreground">Select timezone</span>
        )}
        <ChevronsUpDown className="h-4 w-4 opacity-50" aria-hidden />
      </button>
      {open && (
        <div className="absolute z-20 mt-1 w-full rounded-md border bg-popover shadow-lg">
          <input
            autoFocus
            aria-label="Search timezone"
            placeholder="Search timezone..."
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            className="w-full border-b px-3 py-2 text-sm outline-none"
          />
          <div id="timezone-list" role="listbox" className="max-h-64 overflow-y-auto py-1">
            {matches.length === 0 && <p className="px-3 py-2 text-sm text-muted-foreground">No timezone found.</p>}
            {matches.map((group) => (
              <div key={group.continent} role="group" aria-label={group.continent}>
                <p className="px-3 pt-2 pb-1 text-xs font-semibold text-muted-foreground">{group.continent}</p>
                {group.entries.map((entry) => (
                  <div
                    key={entry.id}
                    role="option"
                    tabIndex={-1}
                    aria-selected={entry.id === shown?.id}
                    onClick={() => choose(entry)}
                    onKeyDown={(event) => event.key === "Enter" && choose(entry)}
                    className="flex cursor-pointer items-center gap-2 px-3 py-1.5 text-sm hover:bg-accent"
                  >
                    <span aria-hidden>{entry.flag}</span>
                    <span className="flex-1">
                      {entry.name} ({entry.offset})
                    </span>
                    {entry.id === shown?.id && <Check className="h-4 w-4" aria-hidden />}
                  </div>
                ))}
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
