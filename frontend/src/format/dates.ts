// The one formatter of dates and times for every screen: the platform's
// Intl.DateTimeFormat in the user's own locale, in the user's display zone.
// Dates read "Mar 5, 2025" and times "9:05 AM" on every screen: a 12-hour
// clock whatever the locale, without seconds but where a duration is ticking.
import { parseInstant, shiftedForZone } from "../time/zonedTime";

export type DateStyle =
  /** "Mar 5, 2025" */
  | "date"
  /** "March 5, 2025" */
  | "longDate"
  /** "Mar 5" */
  | "monthDay"
  /** "Wed" */
  | "weekday"
  /** "Wed, Mar 5, 2025" */
  | "weekdayDate"
  /** "9 AM" */
  | "hour"
  /** "9:05 AM" */
  | "time"
  /** "9:05:31 AM" */
  | "timeSeconds"
  /** "Mar 5, 2025, 9:05 AM" */
  | "dateTime"
  /** "Mar 5, 2025, 9:05:31 AM" */
  | "dateTimeSeconds";

const H12 = { hourCycle: "h12" } as const;
const TIME = { hour: "numeric", minute: "2-digit", ...H12 } as const;
// A date with a time is the two written as they are alone, so neither reads another way beside the other.
const COMPOSED: Partial<Record<DateStyle, [DateStyle, DateStyle]>> = {
  dateTime: ["date", "time"],
  dateTimeSeconds: ["date", "timeSeconds"],
};
const OPTIONS: Record<DateStyle, Intl.DateTimeFormatOptions> = {
  date: { dateStyle: "medium" },
  longDate: { dateStyle: "long" },
  monthDay: { month: "short", day: "numeric" },
  weekday: { weekday: "short" },
  weekdayDate: { weekday: "short", month: "short", day: "numeric", year: "numeric" },
  hour: { hour: "numeric", ...H12 },
  time: TIME,
  timeSeconds: { ...TIME, second: "2-digit" },
  dateTime: {},
  dateTimeSeconds: {},
};

/** The user's locale: the first language the platform lists. */
export function userLocale(): string {
  if (typeof navigator !== "undefined") return navigator.languages?.[0] || navigator.language || "en-US";
  return "en-US";
}

const formats = new Map<string, Intl.DateTimeFormat>();

function format(style: DateStyle, zone: string, locale: string): Intl.DateTimeFormat {
  const key = `${style}|${zone}|${locale}`;
  let found = formats.get(key);
  if (!found) {
    try {
      found = new Intl.DateTimeFormat(locale, { ...OPTIONS[style], timeZone: zone });
    } catch {
      // A locale the platform cannot read still shows the date.
      found = new Intl.DateTimeFormat("en-US", { ...OPTIONS[style], timeZone: zone });
    }
    formats.set(key, found);
  }
  return found;
}

/** An instant (ms) in `zone` (a zone name or a fixed offset such as "GMT+5:30"). */
export function formatInstant(ms: number, style: DateStyle, zone: string, locale: string = userLocale()): string {
  const parts = COMPOSED[style];
  if (parts) return parts.map((part) => formatInstant(ms, part, zone, locale)).join(", ");
  const read = shiftedForZone(ms, zone);
  return format(style, read.zone, locale).format(new Date(read.ms));
}

/** Two instants as one range ("9:00 – 9:59 AM"), written the locale's way. */
export function formatInstantRange(from: number, to: number, style: DateStyle, zone: string, locale: string = userLocale()): string {
  const a = shiftedForZone(from, zone);
  const b = shiftedForZone(to, zone);
  return format(style, a.zone, locale).formatRange(new Date(a.ms), new Date(b.ms));
}

const dayInstant = (date: string) => {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12) : null;
};

/** A calendar date (YYYY-MM-DD), free of any zone; the text itself when unreadable. */
export function formatDay(date: string, style: DateStyle = "date", locale: string = userLocale()): string {
  const ms = dayInstant(date);
  return ms === null ? date : format(style, "UTC", locale).format(new Date(ms));
}

/** Two calendar dates as one range ("Mar 1 – 7, 2025"); one date when both are the same day. */
export function formatDayRange(start: string, end: string, locale: string = userLocale()): string {
  const a = dayInstant(start);
  const b = dayInstant(end);
  if (a === null || b === null) return `${formatDay(start, "date", locale)} - ${formatDay(end, "date", locale)}`;
  return format("date", "UTC", locale).formatRange(new Date(Math.min(a, b)), new Date(Math.max(a, b)));
}

/** A wall-clock time of day (no zone involved) as the locale writes it: "9:05 AM" or "9:05 am". */
export function formatClock(hour: number, minute: number, second?: number, locale: string = userLocale()): string {
  const ms = Date.UTC(2000, 0, 1, hour, minute, second ?? 0);
  return formatInstant(ms, second === undefined ? "time" : "timeSeconds", "UTC", locale);
}

/** A whole hour of the day as the locale writes it: "2 PM" or "2 pm". */
export function formatHour(hour: number, locale: string = userLocale()): string {
  return formatInstant(Date.UTC(2000, 0, 1, hour), "hour", "UTC", locale);
}

/** A clock text "H:MM" or "HH:MM[:SS]" as the locale writes it; null when unreadable. */
export function formatClockText(text: string | undefined, locale: string = userLocale()): string | null {
  const m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/.exec(text ?? "");
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return null;
  return formatClock(Number(m[1]), Number(m[2]), m[3] === undefined ? undefined : Number(m[3]), locale);
}

/** The time of day of an ISO instant in `zone`, or null when unreadable. */
export function formatIsoTime(iso: unknown, zone: string, withSeconds = false, locale: string = userLocale()): string | null {
  const ms = parseInstant(iso);
  return ms === null ? null : formatInstant(ms, withSeconds ? "timeSeconds" : "time", zone, locale);
}
