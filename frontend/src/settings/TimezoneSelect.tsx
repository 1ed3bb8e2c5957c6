import { useAtom } from "jotai";
import { useEffect, useMemo } from "react";
import { timezoneAtom } from "../state/atoms";
import { Combobox, type ComboboxOption } from "../ui/Combobox";
import { entryOfId, rankTimezones, shownEntry, timezoneGroups, type TimezoneEntry } from "../zones/zoneTable";

interface Props {
  /** An entry id, an entry, or any other text (such as a zone loaded from the service). */
  value: unknown;
  onChange: (entry: TimezoneEntry) => void;
}

/** "India (GMT+5:30)"; a saved offset is its own name. */
function entryLabel(entry: TimezoneEntry): string {
  return entry.offset !== entry.name ? `${entry.name} (${entry.offset})` : entry.name;
}

function optionOf(entry: TimezoneEntry, group: string): ComboboxOption {
  return {
    value: entry.id,
    label: entryLabel(entry),
    group,
    content: (
      <span className="flex items-center gap-2">
        <span aria-hidden>{entry.flag}</span>
        {entryLabel(entry)}
      </span>
    ),
  };
}

/** A searchable list of countries by continent with their current GMT offsets. */
export function TimezoneSelect({ value, onChange }: Props) {
  const groups = useMemo(() => timezoneGroups(), []);
  const [remembered, setRemembered] = useAtom(timezoneAtom);
  const shown = useMemo(() => shownEntry(groups, value, remembered), [groups, value, remembered]);
  const namesEntry = typeof value === "string" && entryOfId(groups, value) !== undefined;
  // A saved zone no row carries ("GMT+0") is listed first under its own
  // heading, so the list opens on what the button shows.
  const own = shown && !groups.some((group) => group.entries.some((entry) => entry.id === shown.id)) ? shown : null;
  const ownOption = useMemo(() => own && optionOf(own, "Saved zone"), [own]);
  const tableOptions = useMemo(() => groups.flatMap((group) => group.entries.map((entry) => optionOf(entry, group.continent))), [groups]);
  const options = useMemo(() => (ownOption ? [ownOption, ...tableOptions] : tableOptions), [ownOption, tableOptions]);

  useEffect(() => {
    if (namesEntry && shown && shown.id !== remembered?.id) setRemembered(shown);
  }, [namesEntry, shown, remembered, setRemembered]);

  return (
    <Combobox
      id="timezone"
      label="Timezone"
      options={options}
      value={shown?.id ?? null}
      onChange={(id) => {
        const entry = entryOfId(groups, id);
        if (!entry) return;
        setRemembered(entry);
        onChange(entry);
      }}
      filter={(all, query) => {
        if (query.trim() === "") return all;
        // Ranked, best first: the continents' headings would interleave, so a search lists none.
        const byId = new Map(all.map((option) => [option.value, option]));
        const found = own ? [...rankTimezones([{ continent: "", entries: [own] }], query), ...rankTimezones(groups, query)] : rankTimezones(groups, query);
        return found.flatMap((entry) => {
          const option = byId.get(entry.id);
          return option ? [{ ...option, group: undefined }] : [];
        });
      }}
      shown={
        shown ? (
          <span className="flex items-center gap-2">
            <span aria-hidden>{shown.flag}</span>
            <span>{entryLabel(shown)}</span>
          </span>
        ) : undefined
      }
      placeholder="Select timezone"
      searchLabel="Search timezone"
      searchPlaceholder="Search timezone..."
      emptyText="No timezone found."
    />
  );
}
