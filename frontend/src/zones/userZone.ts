// The one reader of the user's saved time zone, for every screen that shows
// times of day or calendar dates.
import { useAtomValue } from "jotai";
import { userState } from "../state/atoms";
import { fixedOffsetMinutes, isZoneName, localZone, offsetLabel } from "../insights/zonedTime";
import { entryOfId, timezoneGroups } from "./zoneTable";

const DEFAULT_ZONE = "Asia/Kolkata";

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

/**
 * The zone to show times in for the user's saved zone: a row id of the zone
 * table gives its zone; an offset such as "GMT+5:30" (what the settings screen
 * saves) is honoured as that fixed offset, "GMT+0" and "UTC" as UTC; a zone
 * name stays as it is; nothing gives the organisation's default. Text that is
 * none of these falls back to the computer's own zone, so no screen breaks.
 */
export function resolveDisplayTimeZone(userTimezone: string | null | undefined): string {
  const saved = userTimezone?.trim();
  if (!saved) return DEFAULT_ZONE;
  const entry = entryOfId(currentGroups(), saved);
  if (entry) return entry.zone;
  const fixed = fixedOffsetMinutes(saved);
  if (fixed !== null) return fixed === 0 ? "UTC" : offsetLabel(fixed);
  return isZoneName(saved) ? saved : localZone();
}

/** The signed-in user's display zone, following a save on the settings screen. */
export function useDisplayZone(): string {
  return resolveDisplayTimeZone(useAtomValue(userState).userTimezone);
}
