// Duration texts of the insight screens.
import { formatDuration } from "../format/duration";

export { formatDuration };

/**
 * A duration sent as seconds or as a text of digits, in the same form as
 * every other duration on the screens (so one total never reads two ways);
 * any other text is shown as it is.
 */
export function formatDurationHuman(value: unknown): string {
  if (typeof value === "string") return /^\d+(\.\d+)?$/.test(value.trim()) ? formatDuration(Number(value)) : value;
  return typeof value === "number" && Number.isFinite(value) ? formatDuration(value) : "0s";
}

/** A percentage for a bar: rounded to two decimals and held between 0 and 100; unreadable is 0. */
export function barPercent(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(n)) return 0;
  return Math.min(100, Math.max(0, Math.round(n * 100) / 100));
}
