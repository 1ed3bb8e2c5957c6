/**
 * The service's mark on a reply that holds sample data (days before the
 * user's first upload): "sample": true, with the range's sample days in
 * "sampleDays". Shown so that a ready-made day is never read as one's own.
 */
export function sampleNoteText(reply: unknown): string | null {
  if (typeof reply !== "object" || reply === null || (reply as { sample?: unknown }).sample !== true) return null;
  const listed = (reply as { sampleDays?: unknown }).sampleDays;
  const days = Array.isArray(listed) ? listed.filter((day): day is string => typeof day === "string" && /^\d{4}-\d{2}-\d{2}$/.test(day)).sort() : [];
  const shown = (day: string) => new Date(`${day}T00:00:00Z`).toLocaleDateString("en-US", { month: "short", day: "numeric", timeZone: "UTC" });
  const which = days.length === 0 ? "This" : days.length === 1 ? shown(days[0]) : `${shown(days[0])} – ${shown(days[days.length - 1])}`;
  return `Sample data: ${which} ${days.length > 1 ? "are" : "is"} a ready-made example, not your own tracking.`;
}

/** Whether `date` is one of the reply's sample days (a marked reply without its days counts whole). */
export function isSampleDay(reply: unknown, date: string | undefined): boolean {
  if (typeof reply !== "object" || reply === null || (reply as { sample?: unknown }).sample !== true) return false;
  const listed = (reply as { sampleDays?: unknown }).sampleDays;
  return !Array.isArray(listed) || listed.length === 0 || (date !== undefined && listed.includes(date));
}

/** The note itself: nothing without a text. */
export function SampleNote({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p role="note" className="rounded-md border border-amber-200 bg-amber-50 px-3 py-2 text-sm text-amber-900">
      {text}
    </p>
  );
}
