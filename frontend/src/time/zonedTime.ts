// Reading and writing instants in a named time zone with the platform's own
// zone data, and turning a wall-clock time in a zone back into an instant.

export interface WallTime {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
}

const partFormats = new Map<string, Intl.DateTimeFormat>();

/**
 * Minutes ahead of UTC of a fixed-offset zone written "GMT+5:30", "UTC-4",
 * "GMT+0530" or "GMT"; null for any other text. The platform's date
 * formatting knows zone names only, so such zones are read by shifting the
 * instant and reading it in UTC.
 */
export function fixedOffsetMinutes(zone: string): number | null {
  const match = /^(?:GMT|UTC)(?:([+-])(\d{1,2})(?::?(\d{2}))?)?$/i.exec(zone.trim());
  if (!match) return null;
  const hours = Number(match[2] ?? 0);
  const minutes = Number(match[3] ?? 0);
  if (hours > 14 || minutes > 59) return null;
  return (match[1] === "-" ? -1 : 1) * (hours * 60 + minutes);
}

/** A fixed offset written the way the time-zone picker writes it: "GMT+5:30", "GMT-4", "GMT+0". */
export function offsetLabel(minutes: number): string {
  const sign = minutes < 0 ? "-" : "+";
  const whole = Math.abs(minutes);
  const rest = whole % 60;
  return `GMT${sign}${Math.floor(whole / 60)}${rest ? `:${String(rest).padStart(2, "0")}` : ""}`;
}

/** The instant to read in UTC, and the zone to read it in, for an instant in `zone`. */
export function shiftedForZone(ms: number, zone: string): { ms: number; zone: string } {
  const fixed = fixedOffsetMinutes(zone);
  return fixed === null ? { ms, zone } : { ms: ms + fixed * 60_000, zone: "UTC" };
}

function partFormat(zone: string): Intl.DateTimeFormat {
  let format = partFormats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone: zone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    });
    partFormats.set(zone, format);
  }
  return format;
}

/** True when the platform knows `zone` as a time-zone name, or it is a fixed offset. */
export function isZoneName(zone: string): boolean {
  if (fixedOffsetMinutes(zone) !== null) return true;
  try {
    partFormat(zone);
    return true;
  } catch {
    return false;
  }
}

/** The computer's own time zone. */
export function localZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
}

/** The wall-clock reading of an instant (milliseconds) in `zone`. */
export function wallTimeIn(ms: number, zone: string): WallTime {
  const read = shiftedForZone(ms, zone);
  const parts: Record<string, number> = {};
  for (const part of partFormat(read.zone).formatToParts(new Date(read.ms)))
    if (part.type !== "literal") parts[part.type] = Number(part.value);
  return {
    year: parts.year,
    month: parts.month,
    day: parts.day,
    hour: parts.hour,
    minute: parts.minute,
    second: parts.second,
  };
}

function wallAsUtc(wall: WallTime): number {
  return Date.UTC(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute, wall.second);
}

/** Minutes the zone is ahead of UTC at an instant. */
function offsetMinutes(ms: number, zone: string): number {
  const whole = Math.floor(ms / 1000) * 1000;
  return (wallAsUtc(wallTimeIn(whole, zone)) - whole) / 60_000;
}

const DAY_MS = 86_400_000;

/**
 * The instant (Unix seconds) at which the clocks in `zone` read `date`
 * (YYYY-MM-DD) and `time` (HH:MM). A time that occurs twice on the day the
 * clocks go back is its first occurrence; a time skipped when they go forward
 * is read with the offset before the change, so it lands that much later.
 * Null when the date or time is unreadable.
 */
export function wallClockToUnix(date: string, time: string, zone: string): number | null {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  const t = /^(\d{1,2}):(\d{2})/.exec(time);
  if (!d || !t) return null;
  const wanted = Date.UTC(Number(d[1]), Number(d[2]) - 1, Number(d[3]), Number(t[1]), Number(t[2]));
  if (Number.isNaN(wanted)) return null;
  const before = wanted - offsetMinutes(wanted - DAY_MS, zone) * 60_000;
  const after = wanted - offsetMinutes(wanted + DAY_MS, zone) * 60_000;
  const readsWanted = (ms: number) => wallAsUtc(wallTimeIn(ms, zone)) === wanted;
  const matches = [before, after].filter(readsWanted);
  const instant = matches.length > 0 ? Math.min(...matches) : before;
  return Math.floor(instant / 1000);
}

const pad = (n: number) => String(n).padStart(2, "0");

/** The calendar date (YYYY-MM-DD) of an instant in `zone`. */
export function dateInZone(ms: number, zone: string): string {
  const wall = wallTimeIn(ms, zone);
  return `${wall.year}-${pad(wall.month)}-${pad(wall.day)}`;
}

/** Today's calendar date (YYYY-MM-DD) in `zone`. */
export function todayIn(zone: string): string {
  return dateInZone(Date.now(), zone);
}

/** The local calendar date (YYYY-MM-DD) of a Date. */
export function localDate(date: Date): string {
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A calendar date moved by whole days, without any clock involved. */
export function addDays(date: string, days: number): string {
  const [y, m, d] = date.split("-").map(Number);
  const moved = new Date(Date.UTC(y, m - 1, d + days));
  return moved.toISOString().slice(0, 10);
}

/** Instant (ms) of an ISO text, or null when it is missing or unreadable. */
export function parseInstant(iso: unknown): number | null {
  if (typeof iso !== "string" || iso === "") return null;
  const ms = Date.parse(iso);
  return Number.isNaN(ms) ? null : ms;
}

/** "HH:MM" (24-hour) of an instant in `zone`. */
export function clock24(ms: number, zone: string, withSeconds = false): string {
  const wall = wallTimeIn(ms, zone);
  const text = `${pad(wall.hour)}:${pad(wall.minute)}`;
  return withSeconds ? `${text}:${pad(wall.second)}` : text;
}
