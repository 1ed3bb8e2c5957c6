// The rows of the requests table, built from the service's requests.
import { formatInstant } from "../format/dates";
import { formatDuration } from "../format/duration";

export interface ServiceRequest {
  requestedOn?: unknown;
  requestType?: unknown;
  startTime?: unknown;
  endTime?: unknown;
  requestedForHours?: unknown;
  requestedForDate?: unknown;
  remark?: unknown;
  approvalStatus?: unknown;
  [key: string]: unknown;
}

export interface RequestRow {
  key: string;
  requestedOn: string;
  /** Seconds, for sorting; -Infinity when unreadable so such rows sort first. */
  requestedOnSeconds: number;
  requestType: string;
  isManual: boolean;
  isHalfDay: boolean;
  range: string;
  duration: string;
  requestedFor: string;
  halfDayHours: string | null;
  remark: string;
  approvalStatus: string;
  /** The service marked it a ready-made example, not one of the user's own. */
  sample: boolean;
}


const TYPE_LABELS: Record<string, string> = {
  manual: "Manual Time",
  leave: "Day Leave",
  half_day: "Half Day",
  sick_leave: "Sick Leave",
};

function seconds(value: unknown): number | null {
  const n = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof n === "number" && Number.isFinite(n) && n > 0 ? n : null;
}

/** When the request was made, in the user's zone and locale ("Mar 5, 2025, 9:05 AM"). */
export function requestedOnText(unix: number, zone: string): string {
  return formatInstant(unix * 1000, "dateTime", zone);
}

export function typeLabel(type: unknown): string {
  if (typeof type !== "string" || type === "") return "-";
  return TYPE_LABELS[type.toLowerCase()] ?? type.replace(/_/g, " ").replace(/\b\w/g, (c) => c.toUpperCase());
}

/** Hours as every other duration reads, "1h 30m" (rounded to whole minutes). */
export function hoursText(hours: unknown): string {
  const h = typeof hours === "number" && Number.isFinite(hours) ? hours : 0;
  return formatDuration(Math.round(h * 60) * 60);
}

/** One table row; a value the service sent unreadable shows as "-" and leaves the other rows alone. */
export function requestRow(request: ServiceRequest, index: number, zone: string): RequestRow {
  const on = seconds(request.requestedOn);
  const forDate = seconds(request.requestedForDate);
  const type = typeof request.requestType === "string" ? request.requestType.toLowerCase() : "";
  const start = seconds(request.startTime);
  const end = seconds(request.endTime);
  const hours = typeof request.requestedForHours === "number" ? request.requestedForHours : null;
  const status = typeof request.approvalStatus === "string" ? request.approvalStatus : "";
  return {
    key: `${index}`,
    requestedOn: on === null ? "-" : requestedOnText(on, zone),
    requestedOnSeconds: on ?? -Infinity,
    requestType: typeLabel(request.requestType),
    isManual: type === "manual",
    isHalfDay: type === "half_day",
    range: start !== null && end !== null ? `${formatInstant(start * 1000, "time", zone)} – ${formatInstant(end * 1000, "time", zone)}` : "-",
    duration: hoursText(hours),
    // The day is sent as its midnight in UTC, so it is read back in UTC.
    requestedFor: forDate === null ? "-" : formatInstant(forDate * 1000, "date", "UTC"),
    halfDayHours: type === "half_day" && hours ? hoursText(hours) : null,
    remark: typeof request.remark === "string" ? request.remark : "",
    approvalStatus: status ? status.charAt(0).toUpperCase() + status.slice(1) : "-",
    sample: request.sample === true,
  };
}

/** Active requests first, then past ones, each in reply order. */
export function requestRows(body: unknown, zone: string): RequestRow[] {
  const lists = (body ?? {}) as { activeRequests?: unknown; pastRequests?: unknown };
  const list = (value: unknown) => (Array.isArray(value) ? (value as unknown[]) : []);
  return [...list(lists.activeRequests), ...list(lists.pastRequests)].map((r, i) =>
    requestRow(r && typeof r === "object" ? (r as ServiceRequest) : {}, i, zone),
  );
}

export type RequestSort = { field: "requestedOn"; ascending: boolean } | null;

/** Sorted by the instant each was requested, not by its text. */
export function sortRows(rows: RequestRow[], sort: RequestSort): RequestRow[] {
  if (!sort) return rows;
  const sign = sort.ascending ? 1 : -1;
  return [...rows].sort((a, b) => sign * (a.requestedOnSeconds - b.requestedOnSeconds || 0));
}
