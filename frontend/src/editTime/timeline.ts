// Turning the service's activity logs and time blocks into the day and week
// views of the edit-time screen.
import { formatInstant } from "../format/dates";
import { addDays, clock24, dateInZone, parseInstant, wallClockToUnix } from "../time/zonedTime";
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

const DAY_MINUTES = 24 * 60;

/**
 * Minutes of `day` (to the second, as a fraction) of an instant in the zone,
 * else of a clock text: a run of a few seconds still has a length. An instant
 * on an earlier day is the day's start and one on a later day its end, so a
 * block across midnight shows only its part of the day.
 */
function minuteOfDay(iso: string | undefined, clock: string | undefined, zone: string, day?: string): number | null {
  const ms = parseInstant(iso);
  if (ms !== null && day) {
    const date = dateInZone(ms, zone);
    if (date < day) return 0;
    if (date > day) return DAY_MINUTES;
  }
  const text = ms !== null ? clock24(ms, zone, true) : (clock ?? "");
  const m = /^(\d{1,2}):(\d{2})(?::(\d{2}))?/.exec(text);
  if (!m) return null;
  const minutes = Number(m[1]) * 60 + Number(m[2]) + Number(m[3] ?? 0) / 60;
  return minutes <= DAY_MINUTES ? minutes : null;
}

/** The block with an end beyond `day` (in the zone) moved to that day's midnight, so its times say what is shown. */
function clippedToDay(block: TimeBlock, zone: string, day: string): TimeBlock {
  const midnightISO = (date: string) => {
    const unix = wallClockToUnix(date, "00:00", zone);
    return unix === null ? undefined : new Date(unix * 1000).toISOString();
  };
  const from = parseInstant(block.timeFromISO);
  const to = parseInstant(block.timeToISO);
  const clipped = { ...block };
  if (from !== null && dateInZone(from, zone) < day) clipped.timeFromISO = midnightISO(day);
  if (to !== null && dateInZone(to, zone) > day) clipped.timeToISO = midnightISO(addDays(day, 1));
  return clipped;
}

/** The day a log's work was done: the date of its start in the zone, else the service's date. */
export function logDay(log: ActivityLog, zone: string): string {
  const start = parseInstant(log.startISO);
  return start !== null ? dateInZone(start, zone) : (log.date ?? "");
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
 * Flattens the blocks of `day` (in the zone) into segments that do not
 * overlap: in each stretch the block of the highest precedence wins (the
 * earlier one on a tie), and neighbouring stretches of one winner join.
 */
export function flattenBlocks(blocks: readonly TimeBlock[], zone: string, day?: string): Segment[] {
  const usable: MinuteBlock[] = [];
  for (const whole of blocks) {
    const block = day ? clippedToDay(whole, zone, day) : whole;
    const start = minuteOfDay(block.timeFromISO, block.timeFrom, zone, day);
    const end = minuteOfDay(block.timeToISO, block.timeTo, zone, day);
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

/** Logs grouped by the day of their work in the zone (sorted) and, inside a day, by category in order of first appearance. */
export function weekDays(logs: readonly ActivityLog[], zone: string): WeekDay[] {
  const days = new Map<string, WeekDay>();
  for (const log of logs) {
    const date = logDay(log, zone);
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

const isBreak = (log: ActivityLog) => logCategory(log) === "Break Time";

/**
 * Seconds tracked: every log's session except untracked time and breaks, so
 * "Total Time Tracked" means work here as on Analytics (breaks have their own figure).
 */
export function trackedSeconds(logs: readonly ActivityLog[]): number {
  return logs
    .filter((log) => !isUntracked(log) && !isBreak(log))
    .reduce((sum, log) => sum + sessionOf(log), 0);
}

/** Seconds of the logs' breaks. */
export function breakSeconds(logs: readonly ActivityLog[]): number {
  return logs.filter(isBreak).reduce((sum, log) => sum + sessionOf(log), 0);
}

/**
 * The work the program has counted on `today` that the service's logs of that
 * day do not hold yet (nothing synced, or the minutes since the last sync).
 */
export function unsyncedSeconds(logs: readonly ActivityLog[], today: string, programSeconds: number, zone: string): number {
  const synced = trackedSeconds(logs.filter((log) => logDay(log, zone) === today && logCategory(log) === "Computer Time"));
  return Math.max(0, Math.floor(programSeconds) - synced);
}

/** The week with today's work the service does not hold yet counted as its computer time. */
export function withUnsynced(days: readonly WeekDay[], today: string, seconds: number): WeekDay[] {
  if (seconds <= 0) return [...days];
  const own = days.find((day) => day.date === today);
  const day: WeekDay = own ? { ...own, categories: [...own.categories] } : { date: today, totalSeconds: 0, categories: [] };
  const at = day.categories.findIndex((c) => c.type === "Computer Time");
  if (at >= 0) day.categories[at] = { ...day.categories[at], seconds: day.categories[at].seconds + seconds };
  else day.categories.push({ type: "Computer Time", seconds });
  day.totalSeconds += seconds;
  return [...days.filter((d) => d.date !== today), day].sort((a, b) => a.date.localeCompare(b.date));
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

/** Seconds of the day of an instant in the zone, else of a clock text. */
function secondsOfDay(iso: string | undefined, clock: string | undefined, zone: string): number | null {
  const ms = parseInstant(iso);
  return secondsOfClock(ms !== null ? clock24(ms, zone, true) : clock);
}

/**
 * The logs of the selected day (in the zone) whose interval overlaps the
 * selection, read as the selection is, on the zone's clock; all logs without one.
 */
export function filterBySelection(logs: ActivityLog[], selection: Selection | null, zone: string): ActivityLog[] {
  if (!selection) return logs;
  const from = secondsOfClock(selection.start);
  const to = secondsOfClock(selection.end);
  if (from === null || to === null) return logs;
  return logs.filter((log) => {
    if (logDay(log, zone) !== selection.date) return false;
    const start = secondsOfDay(log.startISO, log.start, zone);
    let end = secondsOfDay(log.endISO, log.end, zone);
    // A log that ends at the next midnight ends at the day's last second, not its first.
    if (start !== null && end !== null && end < start) end += 24 * 3600;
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
