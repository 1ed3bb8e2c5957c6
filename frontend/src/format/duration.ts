// The one way the screens write a length of time: "1h 2m 5s", the parts
// that are 0 left out.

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
