// The service's screenshots and recordings, titled and grouped by clock hour.
import { formatInstant, formatInstantRange } from "../format/dates";
import { dateInZone, wallTimeIn } from "../time/zonedTime";

export interface MediaItem {
  url?: string;
  metadata?: {
    captureTimeISO?: unknown;
    captureTime?: unknown;
    uploadedDateTime?: unknown;
    windowTitle?: unknown;
    appName?: unknown;
  };
  employee?: { employeeName?: unknown };
  /** The service's mark on a ready-made item of the days before the first upload. */
  sample?: unknown;
}

export interface MediaEntry {
  title: string;
  screenNote: string;
  dateTime: string;
  url: string;
  person: string;
  /** Capture day in the user's zone, YYYY-MM-DD. */
  day: string;
  captured: number;
  sample: boolean;
}

export interface MediaGroup {
  key: string;
  items: MediaEntry[];
}

/** The capture instant (ms) of an item, or null when it has none. */
export function captureTime(item: MediaItem): number | null {
  const meta = item.metadata ?? {};
  if (typeof meta.captureTimeISO === "string") {
    // The service writes India's wall time with a "Z".
    const ms = Date.parse(meta.captureTimeISO.replace("Z", "+05:30"));
    return Number.isNaN(ms) ? null : ms;
  }
  if (typeof meta.captureTime === "number" && Number.isFinite(meta.captureTime)) return meta.captureTime * 1000;
  if (typeof meta.uploadedDateTime === "string" || typeof meta.uploadedDateTime === "number") {
    const ms = new Date(meta.uploadedDateTime).getTime();
    return Number.isNaN(ms) ? null : ms;
  }
  return null;
}

/** Title and screen number of a window or application text ending in a screen number. */
export function titleAndScreen(source: unknown): { title: string; screen: number } {
  if (typeof source !== "string" || source.trim() === "") return { title: "Unknown App", screen: 1 };
  const tokens = source.trim().split(/\s+/);
  const last = tokens[tokens.length - 1];
  if (/^\d+$/.test(last)) return { title: tokens.slice(0, -1).join(" ") || "Unknown App", screen: Number(last) };
  return { title: source, screen: 1 };
}

/** "9:00 – 9:59 AM, March 5, 2025": the hour of a capture in `zone`, in the user's locale. */
export function hourKey(ms: number, zone: string): string {
  const wall = wallTimeIn(ms, zone);
  const start = Math.floor(ms / 1000) * 1000 - (wall.minute * 60 + wall.second) * 1000;
  return `${formatInstantRange(start, start + 59 * 60_000, "time", zone)}, ${formatInstant(start, "date", zone)}`;
}

function entry(item: MediaItem, ms: number, kind: "screenshot" | "recording", zone: string): MediaEntry {
  const meta = item.metadata ?? {};
  const app = meta.appName;
  const source = kind === "screenshot" && typeof app === "string" && app && app !== "unknown" ? app : meta.windowTitle;
  const { title, screen } = titleAndScreen(source);
  const name = item.employee?.employeeName;
  return {
    title,
    screenNote: screen > 1 ? ` (Screen ${screen})` : "",
    dateTime: formatInstant(ms, "dateTime", zone),
    url: typeof item.url === "string" ? item.url : "",
    person: typeof name === "string" && name ? name : kind === "screenshot" ? "Unknown" : "Unknown User",
    day: dateInZone(ms, zone),
    captured: ms,
    sample: item.sample === true,
  };
}

/** Items with a capture time, as entries, in the given order (recordings newest first). */
export function mediaEntries(items: readonly MediaItem[], kind: "screenshot" | "recording", zone: string): MediaEntry[] {
  const out: MediaEntry[] = [];
  for (const item of items) {
    const ms = captureTime(item);
    if (ms !== null) out.push(entry(item, ms, kind, zone));
  }
  if (kind === "recording") out.sort((a, b) => b.captured - a.captured);
  return out;
}

export interface MediaFilter {
  order: "new" | "old";
  app?: string;
  day?: string | null;
}

/** Entries grouped by hour in `zone`, newest or oldest first, filtered; empty groups dropped. */
export function groupMedia(entries: readonly MediaEntry[], filter: MediaFilter, zone: string): MediaGroup[] {
  // Hours and the captures in them follow the chosen order, whatever order the service sent.
  const sign = filter.order === "old" ? 1 : -1;
  const ordered = [...entries].sort((a, b) => sign * (a.captured - b.captured));
  const groups = new Map<string, MediaEntry[]>();
  for (const e of ordered) {
    const key = hourKey(e.captured, zone);
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key)!.push(e);
  }
  const out = [...groups].map(([key, items]) => ({ key, items })).map((g) => ({
    key: g.key,
    items: g.items.filter((e) => (!filter.app || filter.app === "all" || e.title === filter.app) && (!filter.day || e.day === filter.day)),
  }));
  return out.filter((g) => g.items.length > 0);
}

export function countText(count: number, kind: "screenshot" | "recording"): string {
  return `${count} ${kind === "screenshot" ? "Screenshot" : "Recording"}${count === 1 ? "" : "s"}`;
}

/** The application filter's choices: every distinct title in order of first appearance. */
export function appOptions(entries: readonly MediaEntry[]): { id: string; name: string }[] {
  return [{ id: "all", name: "All Apps & Windows" }, ...[...new Set(entries.map((e) => e.title))].map((t) => ({ id: t, name: t }))];
}

/** A recording's length as "m:ss", to the nearest second (a container may say 0.99999 for one second). */
export function lengthText(seconds: number): string {
  return minutesSeconds(Number.isFinite(seconds) ? Math.round(seconds) : 0);
}

/** "m:ss" of seconds. */
export function minutesSeconds(seconds: number): string {
  const s = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}
