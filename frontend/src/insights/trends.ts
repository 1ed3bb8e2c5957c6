// The points of the trend charts for each range.
import { monthDay, type RangeKey } from "./periods";
import { addDays, parseInstant, wallTimeIn } from "../time/zonedTime";

export type TrendPoint = Record<string, unknown>;
export type ChartPoint = { label: string } & Record<string, number | string>;

export const DAY_WINDOWS = ["12AM - 4AM", "4AM - 8AM", "8AM - 12PM", "12PM - 4PM", "4PM - 8PM", "8PM - 12AM"];

const valueOf = (point: TrendPoint, key: string) => {
  const v = point[key];
  return typeof v === "number" && Number.isFinite(v) ? v : 0;
};

/** Sums the points into six four-hour windows by the hour of their `timeISO` in `zone`. */
export function dayWindows(points: readonly TrendPoint[], keys: readonly string[], zone = "UTC"): ChartPoint[] {
  const windows: ChartPoint[] = DAY_WINDOWS.map((label) => Object.fromEntries([["label", label], ...keys.map((k) => [k, 0])]) as ChartPoint);
  for (const point of points) {
    const ms = parseInstant(point.timeISO);
    if (ms === null) continue;
    const window = windows[Math.floor(wallTimeIn(ms, zone).hour / 4)];
    for (const key of keys) window[key] = (window[key] as number) + valueOf(point, key);
  }
  return windows;
}

/** One point per calendar day of the period; the n-th day takes the n-th point of the reply. */
export function dailySeries(points: readonly TrendPoint[], keys: readonly string[], startDate: string, endDate: string): ChartPoint[] {
  const out: ChartPoint[] = [];
  // A year of days at most, whatever dates the service was asked for.
  for (let date = startDate, i = 0; date <= endDate && i < 366; date = addDays(date, 1), i++) {
    const point = points[i] ?? {};
    out.push(Object.fromEntries([["label", monthDay(date)], ...keys.map((k) => [k, valueOf(point, k)])]) as ChartPoint);
  }
  return out;
}

/** The chart points of a trend list for the range. */
export function trendSeries(
  key: RangeKey,
  points: readonly TrendPoint[],
  keys: readonly string[],
  startDate: string,
  endDate: string,
  zone?: string,
): ChartPoint[] {
  if (key === "day") return dayWindows(points, keys, zone);
  if (key === "week")
    return points.map((p) => Object.fromEntries([["label", typeof p.day === "string" || typeof p.day === "number" ? String(p.day) : ""], ...keys.map((k) => [k, valueOf(p, k)])]) as ChartPoint);
  return dailySeries(points, keys, startDate, endDate);
}

const TICK_STEPS = [60, 300, 900, 1800, 3600, 7200, 10800, 14400, 21600, 28800, 43200, 86400];

/** Round ticks for a duration axis from 0 to at least `max` seconds, at most six of them: 0, 2h, 4h… */
export function durationTicks(max: number): number[] {
  const top = Number.isFinite(max) && max > 0 ? max : 3600;
  const step = TICK_STEPS.find((s) => top / s <= 5) ?? Math.ceil(top / 5 / 86400) * 86400;
  return Array.from({ length: Math.ceil(top / step) + 1 }, (_, i) => i * step);
}
