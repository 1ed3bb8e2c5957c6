import { useAtomValue } from "jotai";
import { useState } from "react";
import { timezoneAtom } from "../state/atoms";
import { shownEntry, timezoneGroups, type TimezoneEntry } from "../zones/zoneTable";
import { TimezoneSelect } from "./TimezoneSelect";
import type { ProfileFields } from "./useProfile";

interface Props {
  loaded: ProfileFields;
  busy: boolean;
  onSave: (name: string, timezone: string) => Promise<boolean>;
}

const FIELD = "w-full rounded-md border px-3 py-2 text-sm";

/**
 * Mounted once the profile is in. A save leaves the section as it is (an open
 * picker, the focus, a name typed meanwhile): what it sent becomes what Save
 * compares with (`loaded` follows the save).
 */
export function ProfileSection({ loaded, busy, onSave }: Props) {
  const [name, setName] = useState(loaded.name);
  const [chosen, setChosen] = useState<TimezoneEntry | null>(null);
  const remembered = useAtomValue(timezoneAtom);
  // The entry the picker showed for the zone as loaded or last saved: choosing
  // any other one is a change, also one on the same offset (the saved text may not differ).
  const [savedEntryId, setSavedEntryId] = useState(() => shownEntry(timezoneGroups(), loaded.timezone, remembered)?.id ?? null);
  const timezone = chosen?.offset ?? loaded.timezone;
  const changed = name !== loaded.name || (chosen !== null && chosen.id !== savedEntryId);

  return (
    <form
      className="space-y-4"
      onSubmit={(event) => {
        event.preventDefault();
        if (!changed || busy) return;
        const sentEntryId = chosen?.id ?? savedEntryId;
        void onSave(name, timezone).then((saved) => saved && setSavedEntryId(sentEntryId));
      }}
    >
      <div>
        <label htmlFor="profile-name" className="mb-1 block text-sm font-medium">
          Name
        </label>
        <input id="profile-name" className={FIELD} placeholder="Jane Doe" value={name} onChange={(e) => setName(e.target.value)} />
      </div>
      <div>
        <label htmlFor="profile-email" className="mb-1 block text-sm font-medium">
          Email
        </label>
        <input id="profile-email" className={`${FIELD} bg-muted text-muted-foreground`} placeholder="jane.doe@example.com" value={loaded.email} disabled />
      </div>
      <div>
        <label htmlFor="timezone" className="mb-1 block text-sm font-medium">
          Timezone
        </label>
        <TimezoneSelect value={chosen?.id ?? loaded.timezone} onChange={setChosen} />
      </div>
      {/* Marked disabled, not made so: a disabled button would drop the focus of the press that saved. */}
      <button
        type="submit"
        aria-disabled={!changed || busy}
        className="rounded-md bg-[hsl(var(--primary))] px-4 py-2 text-sm text-white aria-disabled:cursor-not-allowed aria-disabled:opacity-50"
      >
        {busy ? "Saving…" : "Save Changes"}
      </button>
    </form>
  );
}
