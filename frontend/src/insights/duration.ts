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
