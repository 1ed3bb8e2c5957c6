// The dashboard's periods and the texts that name them.
import { formatDay, formatDayRange } from "../format/dates";
import { addDays, localDate } from "../time/zonedTime";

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

/**
 * The calendar dates a range asks for, counted back from `today` (the date in
 * the display zone); null for an incomplete custom range. A custom range's
 * days are the calendar days picked.
 */
export function periodOf(key: RangeKey, today: string, custom?: CustomRange | null): Period | null {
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

/** "Mar 5, 2025" for 2025-03-05, in the user's locale. */
export const monthDayYear = (date: string) => formatDay(date, "date");

/** "Mar 5" for 2025-03-05, in the user's locale. */
export const monthDay = (date: string) => formatDay(date, "monthDay");

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** "Day (Mar 5, 2025)" or "Week (Mar 1 – 7, 2025)". */
export function periodText(key: RangeKey, startDate: string, endDate: string): string {
  const dates = key === "day" ? formatDay(endDate) : formatDayRange(startDate, endDate);
  return `${capitalise(key)} (${dates})`;
}

/**
 * The websites card's subtitle: "Today (Mar 5, 2025)", "Month (Feb 2 – Mar 5, 2025)", "Custom (Mar 1 – 5, 2025)".
 * Its dates are the request's, as on every other panel: the figures are those of the days asked for.
 */
export function websitesPeriodText(key: RangeKey, startDate: string, endDate: string): string {
  return key === "day" ? `Today (${formatDay(endDate)})` : periodText(key, startDate, endDate);
}

/** The range picker's day form, "Mar 5, 2025". */
export const pickerDay = (date: Date) => formatDay(localDate(date));
