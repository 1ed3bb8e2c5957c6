// Duration texts of the insight screens.

function parts(seconds: number): [number, number, number] {
  const s = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  return [Math.floor(s / 3600), Math.floor((s % 3600) / 60), Math.floor(s % 60)];
}

/** "1h 2m 5s" (parts that are 0 left out; "0s" for nothing), or "0h 1m 0s" in full. */
export function formatDuration(seconds: number, compact = true): string {
  const [h, m, s] = parts(seconds);
  if (!compact) return `${h}h ${m}m ${s}s`;
  const out: string[] = [];
  if (h > 0) out.push(`${h}h`);
  if (m > 0) out.push(`${m}m`);
  if (s > 0 || out.length === 0) out.push(`${s}s`);
  return out.join(" ");
}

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
