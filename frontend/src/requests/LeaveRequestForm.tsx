import { useAtomValue } from "jotai";
import { Info, Minus, Plus } from "lucide-react";
import { useState } from "react";
import { dailyTargetSecondsAtom, userState } from "../state/atoms";
import { useDisplayZone } from "../state/userZone";
import { todayIn } from "../time/zonedTime";
import { failureText } from "./failureText";
import {
  dateBounds,
  LEAVE_TYPES,
  leaveBody,
  leaveProblem,
  REMARK_LIMIT,
  stepOffHours,
  type LeaveField,
  type LeaveForm,
  type LeaveProblem,
  type LeaveType,
} from "./leave";
import { createRequest } from "./requestsApi";
import { DateField } from "../ui/DatePicker";
import { TimeStepper } from "../ui/TimeStepper";
import { formatDuration } from "../format/duration";

const START: LeaveForm = { type: "Day Leave", date: "", startTime: "13:00", offHoursSeconds: 0, remark: "" };

// The start time is kept as "HH:MM"; the field shows it as every screen writes a time.
const minutesOf = (hhmm: string) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3, 5));
const hhmmOf = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;

const LEAVE_FAILURES = {
  badRequest: "Leave on this date already exists",
  unauthorised: "You are not authorized to perform this action.",
  server: "Server error. Please try again later.",
  other: "Something went wrong.",
  network: "Network error. Check your connection.",
  fallback: "Failed to submit leave request.",
};

const FIELD_OF: Record<keyof LeaveForm, LeaveField | null> = {
  type: null,
  date: "date",
  startTime: "startTime",
  offHoursSeconds: "offHours",
  remark: "remark",
};

function FieldProblem({ field, text }: { field: LeaveField; text: string | null }) {
  if (!text) return null;
  return (
    <span id={`leave-${field}-error`} role="alert" className="text-xs font-normal text-red-700">
      {text}
    </span>
  );
}

export function LeaveRequestForm({ onCreated }: { onCreated: () => void }) {
  const user = useAtomValue(userState);
  const dailyTarget = useAtomValue(dailyTargetSecondsAtom);
  const [form, setForm] = useState<LeaveForm>(START);
  // A check's problem is said by its field until that field (or the type) changes; the service's refusal by the button.
  const [problem, setProblem] = useState<LeaveProblem | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const [infoOpen, setInfoOpen] = useState(false);
  const [calendarOpen, setCalendarOpen] = useState(false);
  const set = (change: Partial<LeaveForm>) => {
    setForm((f) => ({ ...f, ...change }));
    const touched = Object.keys(change).map((key) => FIELD_OF[key as keyof LeaveForm]);
    setProblem((p) => (p && (touched.includes(p.field) || "type" in change) ? null : p));
    setError("");
  };
  const zone = useDisplayZone();
  const bounds = dateBounds(form.type, todayIn(zone));
  const problemOf = (field: LeaveField) => (problem?.field === field ? problem.text : null);
  const describedBy = (field: LeaveField) => (problem?.field === field ? `leave-${field}-error` : undefined);

  const submit = async () => {
    setError("");
    const found = leaveProblem(form, todayIn(zone));
    setProblem(found);
    if (found) return;
    // A leave is asked in the day's hours: none may be sent on a made-up day.
    if (dailyTarget <= 0) return setError("Your working hours are not known yet. Please try again in a moment.");
    setBusy(true);
    try {
      const reply = await createRequest(leaveBody(form, user, dailyTarget, zone));
      console.log("✅ Request created successfully:", reply.data);
      setForm(START);
      onCreated();
    } catch (failure) {
      console.error("❌ Leave request failed:", failure instanceof Error ? failure.message : failure);
      setError(failureText(failure, LEAVE_FAILURES));
    } finally {
      setBusy(false);
    }
  };

  const field = "w-full rounded-md border px-3 py-2 text-sm";
  return (
    <form
      noValidate
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <label className="flex flex-col gap-1 text-sm font-medium">
        Request Type
        <select
          className={field}
          value={form.type}
          onChange={(e) => {
            const type = e.target.value as LeaveType;
            set({ type, ...(type === "Half Day" ? { offHoursSeconds: dailyTarget / 2 } : {}) });
          }}
        >
          {Object.keys(LEAVE_TYPES).map((t) => (
            <option key={t}>{t}</option>
          ))}
        </select>
      </label>
      <div className="flex flex-col gap-1 text-sm font-medium">
        <span id="leave-date-label">Select Date</span>
        <DateField
          id="leave-date"
          labelledBy="leave-date-label"
          value={form.date}
          min={bounds.min}
          max={bounds.max}
          onChange={(date) => set({ date })}
          open={calendarOpen}
          onOpenChange={setCalendarOpen}
          describedBy={describedBy("date")}
        />
        <FieldProblem field="date" text={problemOf("date")} />
      </div>
      {form.type === "Half Day" && (
        <div className="flex gap-4">
          <div className="flex flex-1 flex-col gap-1 text-sm font-medium">
            <span aria-hidden>Start Time</span>
            <TimeStepper label="Start Time" step={15} value={minutesOf(form.startTime)} onChange={(minutes) => set({ startTime: hhmmOf(minutes) })} />
            <FieldProblem field="startTime" text={problemOf("startTime")} />
          </div>
          <div className="flex flex-1 flex-col gap-1 text-sm font-medium">
            <span className="relative flex items-center gap-1">
              Off Hours
              <button
                type="button"
                aria-label="About off hours"
                onClick={() => setInfoOpen(!infoOpen)}
                onMouseEnter={() => setInfoOpen(true)}
                onMouseLeave={() => setInfoOpen(false)}
              >
                <Info className="h-4 w-4 text-gray-500" />
              </button>
              {infoOpen && (
                <span role="tooltip" className="absolute left-0 top-6 z-10 w-64 rounded bg-gray-900 p-2 text-xs font-normal text-white">
                  Off Hours means the total number of hours you plan to leave the office during your half-day.
                </span>
              )}
            </span>
            <div className="flex items-center gap-2" role="group" aria-label="Shift Length (Hours)" aria-describedby={describedBy("offHours")}>
              <button type="button" aria-label="Fewer off hours" className="rounded-md border p-2" onClick={() => set({ offHoursSeconds: stepOffHours(form.offHoursSeconds, -1, dailyTarget) })}>
                <Minus className="h-4 w-4" />
              </button>
              <span className="w-16 text-center">{formatDuration(form.offHoursSeconds)}</span>
              <button type="button" aria-label="More off hours" className="rounded-md border p-2" onClick={() => set({ offHoursSeconds: stepOffHours(form.offHoursSeconds, 1, dailyTarget) })}>
                <Plus className="h-4 w-4" />
              </button>
            </div>
            <FieldProblem field="offHours" text={problemOf("offHours")} />
          </div>
        </div>
      )}
      <label className="flex flex-col gap-1 text-sm font-medium">
        Remarks
        <textarea
          className={`${field} resize-none`}
          rows={3}
          placeholder="Add Remark here"
          maxLength={REMARK_LIMIT}
          value={form.remark}
          aria-invalid={problemOf("remark") ? true : undefined}
          aria-describedby={describedBy("remark")}
          onChange={(e) => set({ remark: e.target.value })}
        />
        <span className="text-right text-xs font-normal text-gray-500">{`${form.remark.length} / ${REMARK_LIMIT}`}</span>
        <FieldProblem field="remark" text={problemOf("remark")} />
      </label>
      {error && (
        <p role="alert" className="rounded-md bg-red-50 p-2 text-sm text-red-700">
          {error}
        </p>
      )}
      <button type="submit" disabled={busy} className="w-full rounded-md bg-gray-900 py-2 text-sm text-white disabled:opacity-50">
        Create Leave
      </button>
    </form>
  );
}
