// The one reader of the user's saved time zone, for every screen that shows
// times of day or calendar dates.
import { useAtomValue } from "jotai";
import { userState } from "./atoms";
import { savedZone } from "../zones/savedZone";
import { entryOfId, timezoneGroups } from "../zones/zoneTable";

// The table's offsets follow daylight saving time; an hour-old copy is fresh enough to find ids in.
let groups = timezoneGroups();
let groupsAt = Date.now();
function currentGroups() {
  if (Date.now() - groupsAt > 3_600_000) {
    groups = timezoneGroups();
    groupsAt = Date.now();
  }
  return groups;
}

/** The zone to show times in for the user's saved zone (see `savedZone`), a row of the zone table included. */
export function resolveDisplayTimeZone(userTimezone: string | null | undefined): string {
  return savedZone(userTimezone, (id) => entryOfId(currentGroups(), id)?.zone);
}

/** The signed-in user's display zone, following a save on the settings screen. */
export function useDisplayZone(): string {
  return resolveDisplayTimeZone(useAtomValue(userState).userTimezone);
}
