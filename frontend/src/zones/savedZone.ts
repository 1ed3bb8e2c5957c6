// How a saved time-zone text reads as a zone, without the zone table: the
// table's rows are found by the caller (the screens that show dates load the
// table; the layout's greeting knows only the row the user last chose).
import { fixedOffsetMinutes, isZoneName, localZone, offsetLabel } from "../time/zonedTime";

export const DEFAULT_ZONE = "Asia/Kolkata";

/**
 * A row id of the zone table gives its row's zone (`rowZone`); an offset such
 * as "GMT+5:30" (what the settings screen saves) is honoured as that fixed
 * offset, "GMT+0" and "UTC" as UTC; a zone name stays as it is; nothing gives
 * the organisation's default. Text that is none of these falls back to the
 * computer's own zone, so no screen breaks.
 */
export function savedZone(userTimezone: string | null | undefined, rowZone: (id: string) => string | undefined): string {
  const saved = userTimezone?.trim();
  if (!saved) return DEFAULT_ZONE;
  const row = rowZone(saved);
  if (row) return row;
  const fixed = fixedOffsetMinutes(saved);
  if (fixed !== null) return fixed === 0 ? "UTC" : offsetLabel(fixed);
  return isZoneName(saved) ? saved : localZone();
}
