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

/** A searchable list of countries by continent with their current GMT offsets. */
export function TimezoneSelect({ value, onChange }: Props) {
  const groups = useMemo(() => timezoneGroups(), []);
  const options = useMemo<ComboboxOption[]>(
    () =>
      groups.flatMap((group) =>
        group.entries.map((entry) => ({
          value: entry.id,
          label: `${entry.name} (${entry.offset})`,
          group: group.continent,
          content: (
            <span className="flex items-center gap-2">
              <span aria-hidden>{entry.flag}</span>
              {`${entry.name} (${entry.offset})`}
            </span>
          ),
        })),
      ),
    [groups],
  );
  const [remembered, setRemembered] = useAtom(timezoneAtom);
  const shown = shownEntry(groups, value, remembered);
  const namesEntry = typeof value === "string" && entryOfId(groups, value) !== undefined;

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
        return rankTimezones(groups, query).flatMap((entry) => {
          const option = byId.get(entry.id);
          return option ? [{ ...option, group: undefined }] : [];
        });
      }}
      shown={
        shown ? (
          <span className="flex items-center gap-2">
            <span aria-hidden>{shown.flag}</span>
            <span>{shown.offset !== shown.name ? `${shown.name} (${shown.offset})` : shown.name}</span>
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
