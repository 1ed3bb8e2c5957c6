// The zone the insight screens show times in.
import { timeZoneGroups } from "./timeZoneGroups";
import { isZoneName, localZone } from "./zonedTime";

const DEFAULT_ZONE = "Asia/Kolkata";

let zonesById: Map<string, string> | null = null;

function zoneOfRowId(id: string): string | undefined {
  if (!zonesById) {
    zonesById = new Map();
    for (const group of timeZoneGroups)
      group.rows.forEach((row, index) => {
        const [code, zone] = row.split(" ");
        zonesById!.set(`${group.continent}-${code}-${zone.replace(/[^A-Za-z0-9]/g, "")}-${index}`, zone);
      });
  }
  return zonesById.get(id);
}

/**
 * The zone name for the user's stored zone: a row id gives its zone, a zone
 * name stays as it is, nothing gives the organisation's default. Anything the
 * platform does not know as a zone (such as an offset label) falls back to
 * the computer's own zone, so no screen breaks on it.
 */
export function resolveDisplayTimeZone(userTimezone: string | null | undefined): string {
  if (!userTimezone) return DEFAULT_ZONE;
  const zone = zoneOfRowId(userTimezone) ?? userTimezone;
  return isZoneName(zone) ? zone : localZone();
}
