// Turning the service's activity logs and time blocks into the day and week
// views of the edit-time screen.
import { formatInstant } from "../format/dates";
import { clock24, dateInZone, parseInstant } from "../time/zonedTime";
import { precedence } from "./timeTypes";

export interface ActivityLog {
  date?: string;
  start?: string;
  end?: string;
  startISO?: string;
  endISO?: string;
  session?: number;
  project?: string;
  task?: string;
  timeType?: string;
  editable?: boolean;
  [key: string]: unknown;
}

export interface TimeBlock {
  date?: string;
  timeFrom?: string;
  timeTo?: string;
  timeFromISO?: string;
  timeToISO?: string;
  type?: string;
}

interface MinuteBlock {
  start: number;
  end: number;
  type: string;
  block: TimeBlock;
}

export interface Segment {
  start: string;
  end: string;
  startMinute: number;
  endMinute: number;
  type: string;
  block: TimeBlock;
}

/**
 * Minutes of the day (to the second, as a fraction) of an instant in the
 * zone, else of a clock text: a run of a few seconds still has a length.
 */
function minuteOfDay(iso: string | undefined, clock: string | undefined, zone: string): number | null {
  const ms = parseInstant(iso);
  const text = ms !== null ? clock24(ms, zone, true) : (clock ?? "");
  const m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?/.exec(text);
  if (!m) return null;
  const minutes = Number(m[1]) * 60 + Number(m[2]) + Number(m[3] ?? 0) / 60;
  return minutes <= 24 * 60 ? minutes : null;
}

/** The day view's input: the reply's blocks, else one block per log. */
export function blocksOf(timeline: TimeBlock[] | undefined, logs: ActivityLog[]): TimeBlock[] {
  if (timeline) return timeline;
  return logs.map((log) => ({
    date: log.date,
    timeFrom: log.start,
    timeTo: log.end,
    timeFromISO: log.startISO,
    timeToISO: log.endISO,
    type: log.project,
  }));
}

const pad = (n: number) => String(n).padStart(2, "0");

/** "HH:MM", with ":SS" when the time is not on a whole minute. */
function clockOf(minutes: number): string {
  const seconds = Math.round(minutes * 60);
  const text = `${pad(Math.floor(seconds / 3600))}:${pad(Math.floor(seconds / 60) % 60)}`;
  return seconds % 60 === 0 ? text : `${text}:${pad(seconds % 60)}`;
}

/**
 * Flattens overlapping blocks into segments that do not overlap: in each
 * stretch the block of the highest precedence wins (the earlier one on a
 * tie), and neighbouring stretches of one winner join.
 */
export function flattenBlocks(blocks: readonly TimeBlock[], zone: string): Segment[] {
  const usable: MinuteBlock[] = [];
  for (const block of blocks) {
    const start = minuteOfDay(block.timeFromISO, block.timeFrom, zone);
    const end = minuteOfDay(block.timeToISO, block.timeTo, zone);
    if (start === null || end === null || end <= start) continue;
    usable.push({ start, end, type: block.type ?? "Uncategorized", block });
  }
  const points = [...new Set(usable.flatMap((b) => [b.start, b.end]))].sort((a, b) => a - b);
  const segments: Segment[] = [];
  let last: { segment: Segment; winner: MinuteBlock } | null = null;
  for (let i = 0; i + 1 < points.length; i++) {
    const [from, to] = [points[i], points[i + 1]];
    const winner = usable.reduce<MinuteBlock | null>(
      (best, b) => (b.start <= from && b.end >= to && (!best || precedence(b.type) > precedence(best.type)) ? b : best),
      null,
    );
    if (!winner) continue;
    if (last && last.winner === winner && last.segment.endMinute === from) {
      last.segment.endMinute = to;
      last.segment.end = clockOf(to);
      continue;
    }
    const segment: Segment = { start: clockOf(from), end: clockOf(to), startMinute: from, endMinute: to, type: winner.type, block: winner.block };
    segments.push(segment);
    last = { segment, winner };
  }
  return segments;
}

/** The week view's category of a log; the first test that matches decides. */
export function logCategory(log: ActivityLog): string {
  const { timeType, project } = log;
  if (timeType === "manual") return "Manual Time";
  if (timeType === "paidLeave") return "Paid Leave Time";
  if (timeType === "break" || project === "Break Time" || project === "Break") return "Break Time";
  if (timeType === "idle" || project === "Idle Time") return "Idle Time";
  if (timeType === "untracked" || project === "Untracked Time") return "Untracked Time";
  if (project === "Mobile Work" || project === "Mobile Time") return "Mobile Time";
  if (project === "Paid Leave" || project === "Paid Leave Time") return "Paid Leave Time";
  return "Computer Time";
}

export interface WeekCategory {
  type: string;
  seconds: number;
  firstStartISO?: string;
  lastEndISO?: string;
}

export interface WeekDay {
  date: string;
  totalSeconds: number;
  categories: WeekCategory[];
}

const sessionOf = (log: ActivityLog) => (typeof log.session === "number" && Number.isFinite(log.session) ? log.session : 0);

/** Logs grouped by day (sorted) and, inside a day, by category in order of first appearance. */
export function weekDays(logs: readonly ActivityLog[]): WeekDay[] {
  const days = new Map<string, WeekDay>();
  for (const log of logs) {
    const date = log.date ?? "";
    let day = days.get(date);
    if (!day) days.set(date, (day = { date, totalSeconds: 0, categories: [] }));
    const type = logCategory(log);
    let category = day.categories.find((c) => c.type === type);
    if (!category) day.categories.push((category = { type, seconds: 0 }));
    // Seconds, as the total and the table read it: one reply has one unit.
    const seconds = sessionOf(log);
    category.seconds += seconds;
    day.totalSeconds += seconds;
    const start = parseInstant(log.startISO);
    const end = parseInstant(log.endISO);
    if (start !== null && (category.firstStartISO === undefined || start < Date.parse(category.firstStartISO)))
      category.firstStartISO = log.startISO;
    if (end !== null && (category.lastEndISO === undefined || end > Date.parse(category.lastEndISO)))
      category.lastEndISO = log.endISO;
  }
  return [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
}

const isUntracked = (log: ActivityLog) => log.project === "Untracked Time" || log.timeType === "untracked";

/** Seconds tracked: every log's session except untracked time. */
export function trackedSeconds(logs: readonly ActivityLog[]): number {
  return logs
    .filter((log) => !isUntracked(log))
    .reduce((sum, log) => sum + sessionOf(log), 0);
}

export interface Selection {
  date: string;
  start: string;
  end: string;
}

const secondsOfClock = (clock: string | undefined): number | null => {
  const m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?/.exec(clock ?? "");
  return m ? Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3] ?? 0) : null;
};

/** The logs of the selected day whose clock interval overlaps the selection; all logs without one. */
export function filterBySelection(logs: ActivityLog[], selection: Selection | null): ActivityLog[] {
  if (!selection) return logs;
  const from = secondsOfClock(selection.start);
  const to = secondsOfClock(selection.end);
  if (from === null || to === null) return logs;
  return logs.filter((log) => {
    if (log.date !== selection.date) return false;
    const start = secondsOfClock(log.start);
    const end = secondsOfClock(log.end);
    return start !== null && end !== null && start < to && end > from;
  });
}

/**
 * The summary's last activity: "Active now" while tracking, else the end of
 * the latest tracked log (with its day when it is not `today`), else "N/A",
 * as every value of the summary line that has none.
 */
export function lastActivityText(logs: readonly ActivityLog[], tracking: boolean, zone: string, today: string): string {
  if (tracking) return "Active now";
  let latest: number | null = null;
  for (const log of logs) {
    const end = parseInstant(log.endISO);
    if (!isUntracked(log) && end !== null && (latest === null || end > latest)) latest = end;
  }
  if (latest === null) return "N/A";
  return formatInstant(latest, dateInZone(latest, zone) === today ? "time" : "dateTime", zone);
}
