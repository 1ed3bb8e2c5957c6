// The rules of a leave request: what the form checks and the body it sends.
import { addDays, wallClockToUnix } from "../time/zonedTime";

export const LEAVE_TYPES = { "Day Leave": "leave", "Half Day": "half_day", "Sick Leave": "sick_leave" } as const;
export type LeaveType = keyof typeof LEAVE_TYPES;

export const OFF_HOURS_STEP = 900;
export const REMARK_LIMIT = 250;

export interface LeaveForm {
  type: LeaveType;
  date: string;
  startTime: string;
  offHoursSeconds: number;
  remark: string;
}

/** The field a problem belongs to, so it is said beside that field. */
export type LeaveField = "date" | "startTime" | "offHours" | "remark";

export interface LeaveProblem {
  field: LeaveField;
  text: string;
}

/** Why the form cannot be sent, or null; `today` is the date in the display zone. */
export function leaveProblem(form: LeaveForm, today: string): LeaveProblem | null {
  if (form.remark.length > REMARK_LIMIT) return { field: "remark", text: "Remarks cannot exceed 250 characters." };
  if (!/^\d{4}-\d{2}-\d{2}$/.test(form.date)) return { field: "date", text: "Please select a valid date." };
  if (form.type !== "Sick Leave" && form.date < today) return { field: "date", text: "Selected date cannot be in the past." };
  if (form.type === "Half Day") {
    if (!/^\d{2}:\d{2}$/.test(form.startTime)) return { field: "startTime", text: "Please select a valid start time." };
    if (form.offHoursSeconds < OFF_HOURS_STEP) return { field: "offHours", text: "Off hours must be at least 15 minutes." };
  }
  return null;
}

/** The off hours moved by one step, held between 0 and half the daily target. */
export function stepOffHours(seconds: number, direction: 1 | -1, dailyTargetSeconds: number): number {
  return Math.min(Math.max(0, seconds + direction * OFF_HOURS_STEP), dailyTargetSeconds / 2);
}

/** The request's body; a half day's start is its date and time on the clocks of the display zone. */
export function leaveBody(form: LeaveForm, user: { userId: unknown; userName: string }, dailyTargetSeconds: number, zone: string) {
  const halfDay = form.type === "Half Day";
  const startTime = halfDay ? (wallClockToUnix(form.date, form.startTime, zone) ?? 0) : 0;
  return {
    employeeId: user.userId,
    employeeName: user.userName,
    requestType: LEAVE_TYPES[form.type],
    requestedForDate: Math.floor(Date.parse(`${form.date}T00:00:00Z`) / 1000),
    requestedForHours: (halfDay ? form.offHoursSeconds : dailyTargetSeconds) / 3600,
    startTime,
    endTime: halfDay ? startTime + form.offHoursSeconds : 0,
    remark: form.remark,
  };
}

/** The date field's earliest and latest days around `today`, the date in the display zone. */
export function dateBounds(type: LeaveType, today: string): { min: string; max?: string } {
  if (type === "Sick Leave") return { min: addDays(today, -7), max: addDays(today, 7) };
  return { min: today };
}
