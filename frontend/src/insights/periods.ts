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

/** The websites card's subtitle: "Today (Mar 5, 2025)", "Month (Feb 5 – Mar 5, 2025)", "Custom (Mar 1 – 5, 2025)". */
export function websitesPeriodText(key: RangeKey, now: Date, startDate: string, endDate: string): string {
  const today = localDate(now);
  switch (key) {
    case "day":
      return `Today (${formatDay(today)})`;
    case "week":
      return `Week (${formatDayRange(addDays(today, -6), today)})`;
    case "month": {
      // The same day of the previous month, or that month's last day when it is shorter.
      const monthAgo = new Date(now.getFullYear(), now.getMonth() - 1, 1);
      const lastDay = new Date(monthAgo.getFullYear(), monthAgo.getMonth() + 1, 0).getDate();
      monthAgo.setDate(Math.min(now.getDate(), lastDay));
      return `Month (${formatDayRange(localDate(monthAgo), today)})`;
    }
    case "custom":
      return `Custom (${formatDayRange(startDate, endDate)})`;
  }
}

/** The range picker's day form, "Mar 5, 2025". */
export const pickerDay = (date: Date) => formatDay(localDate(date));
