/**
 * A time of day as a person types it, as minutes since midnight: "9:05",
 * "21:05", "9:05 pm", "9.05 PM", "905", "2105", "9 pm" (seconds, when typed,
 * are dropped). Null when it is not a time of day.
 */
export function parseClockInput(text: string): number | null {
  const m = /^\s*(\d{1,2})(?:[:.]?(\d{2}))?(?:[:.]\d{2})?\s*([ap])?\.?\s*(?:m\.?)?\s*$/i.exec(text);
  if (!m) return null;
  let hour = Number(m[1]);
  const minute = m[2] === undefined ? 0 : Number(m[2]);
  const half = m[3]?.toLowerCase();
  if (minute > 59) return null;
  if (half) {
    if (hour < 1 || hour > 12) return null;
    hour = (hour % 12) + (half === "p" ? 12 : 0);
  } else if (hour > 23) return null;
  return hour * 60 + minute;
}
