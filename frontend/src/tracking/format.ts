// Texts of the tracking screen derived from numbers and times.

const pad = (n: number) => String(Math.floor(n)).padStart(2, "0");

/** Hours, minutes and seconds of a count of seconds, each two digits. */
export function clockParts(totalSeconds: number): [string, string, string] {
  const s = Math.max(0, Math.floor(totalSeconds));
  return [pad(s / 3600), pad((s % 3600) / 60), pad(s % 60)];
}

/** "HH:MM:SS". */
export function formatClock(totalSeconds: number): string {
  return clockParts(totalSeconds).join(":");
}

/** "1h 30m", "2h", "45m"; `zero` when neither. */
function hoursAndMinutes(totalMinutes: number, zero: string): string {
  const h = Math.floor(totalMinutes / 60);
  const m = Math.floor(totalMinutes % 60);
  if (h && m) return `${h}h ${m}m`;
  if (h) return `${h}h`;
  if (m) return `${m}m`;
  return zero;
}

/** The daily target beside the clock: "/ 1h 30m", "/ 2h", "/ 45m"; nothing while it is not known (0). */
export function targetText(dailyTargetSeconds: number): string {
  return dailyTargetSeconds > 0 ? `/ ${hoursAndMinutes(dailyTargetSeconds / 60, "0m")}` : "";
}

/** Time spent on a task from its minutes; empty when none. */
export function timeSpentText(minutes: unknown): string {
  return typeof minutes === "number" && minutes > 0 ? hoursAndMinutes(minutes, "") : "";
}

/** How long ago `thenMs` was: "just now", "5m ago", "3h ago", "1d ago", "2w ago", "4mo ago" (months, not minutes). */
export function relativeTime(thenMs: number, nowMs = Date.now()): string {
  const seconds = Math.max(0, Math.floor((nowMs - thenMs) / 1000));
  const minutes = Math.floor(seconds / 60);
  const hours = Math.floor(minutes / 60);
  const days = Math.floor(hours / 24);
  const weeks = Math.floor(days / 7);
  if (seconds < 60) return "just now";
  if (minutes < 60) return `${minutes}m ago`;
  if (hours < 24) return `${hours}h ago`;
  if (days < 7) return `${days}d ago`;
  if (days < 28) return `${weeks}w ago`;
  return `${Math.max(1, Math.floor(days / 30))}mo ago`;
}

/** `text` cut to `keep` characters plus "..." when longer than `limit`. */
export function truncate(text: string, limit: number, keep = limit): string {
  return text.length > limit ? `${text.slice(0, keep)}...` : text;
}
