// The dashboard's periods and the texts that name them.
import { addDays, localDate } from "./zonedTime";

export const RANGE_KEYS = ["day", "week", "month", "custom"] as const;
export type RangeKey = (typeof RANGE_KEYS)[number];

export interface CustomRange {
  start: Date;
  end?: Date;
}

export interface Period {
  startDate: string;
  endDate: string;
}

/** The calendar dates a range asks for, from the local clock; null for an incomplete custom range. */
export function periodOf(key: RangeKey, now: Date, custom?: CustomRange | null): Period | null {
  const today = localDate(now);
  switch (key) {
    case "day":
      return { startDate: today, endDate: today };
    case "week":
      return { startDate: addDays(today, -6), endDate: today };
    case "month":
      return { startDate: addDays(today, -31), endDate: today };
    case "custom":
      return custom?.start && custom.end ? { startDate: localDate(custom.start), endDate: localDate(custom.end) } : null;
  }
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
export const LONG_MONTHS = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];

function dateParts(date: string): [number, number, number] | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : null;
}

/** "1 Mar 25'" for 2025-03-01; the text itself when unreadable. */
export function shortDate(date: string, mark = "'"): string {
  const p = dateParts(date);
  return p ? `${p[2]} ${MONTHS[p[1] - 1]} ${String(p[0]).slice(-2)}${mark}` : date;
}

/** "Mar 5, 2025" for 2025-03-05. */
export function monthDayYear(date: string): string {
  const p = dateParts(date);
  return p ? `${MONTHS[p[1] - 1]} ${p[2]}, ${p[0]}` : date;
}

/** "March 5, 2025" for 2025-03-05. */
export function longDate(date: string): string {
  const p = dateParts(date);
  return p ? `${LONG_MONTHS[p[1] - 1]} ${p[2]}, ${p[0]}` : date;
}

/** "Mar 5" for 2025-03-05. */
export function monthDay(date: string): string {
  const p = dateParts(date);
  return p ? `${MONTHS[p[1] - 1]} ${p[2]}` : date;
}

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** "Day (5 Mar 25')" or "Week (1 Mar 25' - 7 Mar 25')". */
export function periodText(key: RangeKey, startDate: string, endDate: string): string {
  const dates = key === "day" ? shortDate(endDate) : `${shortDate(startDate)} - ${shortDate(endDate)}`;
  return `${capitalise(key)} (${dates})`;
}

/** The websites card's subtitle: "Today (5 Mar 25’)", "Month (5 Feb 25’ - 5 Mar 25’)", "Custom (Mar 1, 2025 - Mar 5, 2025)". */
export function websitesPeriodText(key: RangeKey, now: Date, startDate: string, endDate: string): string {
  const today = localDate(now);
  const mark = "\u2019";
  switch (key) {
    case "day":
      return `Today (${shortDate(today, mark)})`;
    case "week":
      return `Week (${shortDate(addDays(today, -6), mark)} - ${shortDate(today, mark)})`;
    case "month": {
      // The same day of the previous month, or that month's last day when it is shorter.
      const monthAgo = new Date(now.getFullYear(), now.getMonth() - 1, 1);
      const lastDay = new Date(monthAgo.getFullYear(), monthAgo.getMonth() + 1, 0).getDate();
      monthAgo.setDate(Math.min(now.getDate(), lastDay));
      return `Month (${shortDate(localDate(monthAgo), mark)} - ${shortDate(today, mark)})`;
    }
    case "custom":
      return `Custom (${monthDayYear(startDate)} - ${monthDayYear(endDate)})`;
  }
}

/** "Mar 05, 2025": the range picker's day form. */
export function pickerDay(date: Date): string {
  return `${MONTHS[date.getMonth()]} ${String(date.getDate()).padStart(2, "0")}, ${date.getFullYear()}`;
}
