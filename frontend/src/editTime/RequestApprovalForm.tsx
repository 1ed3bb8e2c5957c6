import { useMemo, useState } from "react";
import { createRequest } from "../requests/requestsApi";
import { failureText } from "../requests/failureText";
import { REMARK_LIMIT } from "../requests/leave";
import { formatClock, formatDay } from "../format/dates";
import { formatDuration } from "../format/duration";
import { hoursText } from "../requests/requestRows";
import {
  adjustmentBody,
  adjustmentBounds,
  boundsProblem,
  gapMinutes,
  gapSeconds,
  initialProject,
  logClock,
  openingStretch,
  rangeProblem,
  submitProblem,
  withinLimits,
  type AssignedProject,
  type Stretch,
} from "./adjustment";
import { SelectWithSearch } from "./SelectWithSearch";
import type { ActivityLog } from "./timeline";
import { TimeStepper } from "../ui/TimeStepper";

const FAILURES = {
  badRequest: "Invalid request data",
  unauthorised: "You are not authorized to perform this action",
  server: "Server error. Please try again later",
  other: "Something went wrong",
  network: "Network error. Check your connection",
  fallback: "Failed to submit time adjustment request. Please try again.",
};

export function RequestApprovalForm({
  log,
  limit,
  setting,
  zone,
  projects,
  onSuccess,
  onClose,
  now,
  claims = [],
  sample = false,
}: {
  log: ActivityLog;
  limit: number;
  setting: string;
  zone: string;
  projects: AssignedProject[];
  /** Called with the stretch the sent request claims. */
  onSuccess: (message: string, claimed: Stretch) => void;
  onClose: () => void;
  /** The time the form opened at (by default the clock's): nothing after it can be claimed. */
  now?: number;
  /** Stretches of this log that requests waiting for approval already claim. */
  claims?: readonly Stretch[];
  /** The log's day is the service's sample data, not the user's own tracking. */
  sample?: boolean;
}) {
  const gap = gapMinutes(log, zone);
  const originalDuration = gap.end - gap.start;
  const [bounds] = useState(() => adjustmentBounds(log, zone, now ?? Date.now()));
  const empty = bounds.max <= bounds.min;
  const [opening] = useState(() => openingStretch(bounds, claims, limit, setting));
  const [start, setStart] = useState(opening.start);
  const [end, setEnd] = useState(opening.end);
  const [project, setProject] = useState(() => initialProject(log));
  const [remark, setRemark] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const minutes = end - start;
  const valid = minutes > 0;
  const outside = boundsProblem(start, end, bounds, claims);
  const within = valid && !outside && withinLimits(minutes, limit, setting);
  const problem = outside ?? rangeProblem(minutes, originalDuration, limit, setting);
  // Worked out once per list, not at every key typed: the lists may be long.
  const projectNames = useMemo(() => projects.map((p) => p.projectName), [projects]);
  const tasks = useMemo(
    () => projects.find((p) => p.projectName === project.projectName)?.tasks?.map((t) => t.taskName) ?? [],
    [projects, project.projectName],
  );
  const clock = (m: number) => formatClock(Math.floor(m / 60), m % 60);
  // As the requests list writes a request: its range and its duration.
  const stretch = (from: number, to: number) => `${clock(from)} – ${clock(to)} (${hoursText((to - from) / 60)})`;
  // The gap and its length read as its row in the log reads them; what can be claimed of it is its whole minutes.
  const gapLength = gapSeconds(log, zone);
  const change = minutes * 60 - gapLength;
  const changeText = change === 0 ? formatDuration(0) : `${change > 0 ? "+" : "-"}${formatDuration(Math.abs(change))}`;

  const submit = async () => {
    setError("");
    const choice = { start, end, ...project, remark };
    const refusal = submitProblem(choice, originalDuration, limit, setting, bounds, claims);
    if (refusal) return setError(refusal);
    const body = adjustmentBody(log, choice, originalDuration, setting, zone, projects);
    console.log("Submitting payload:", body);
    setBusy(true);
    try {
      await createRequest(body);
      onSuccess("Time adjustment request submitted successfully!", { start, end });
      onClose();
    } catch (failure) {
      console.error("❌ Time adjustment submission error:", failure instanceof Error ? failure.message : failure);
      setError(failureText(failure, FAILURES));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      noValidate
      className="flex flex-col gap-4 text-sm"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <div className="flex justify-between rounded-md bg-blue-50 px-3 py-2">
        <span>
          Times are shown in: <strong>{zone}</strong>
        </span>
        <span>{`Original: ${logClock(log.startISO, log.start, zone)} – ${logClock(log.endISO, log.end, zone)}`}</span>
      </div>
      <p className="font-medium">{`Date: ${log.date ? formatDay(log.date, "weekdayDate") : "unknown"}`}</p>
      {sample && (
        <p role="note" className="rounded-md border border-amber-200 bg-amber-50 px-3 py-2 text-amber-900">
          This day is sample data, not your own tracking: a request asks for time on a day you did not track.
        </p>
      )}
      <div className="grid grid-cols-2 gap-4">
        <div className="flex flex-col gap-1">
          <span className="font-medium">{`Start Time (${zone})`}</span>
          <TimeStepper label="Start Time" value={start} onChange={setStart} min={bounds.min} max={empty ? start : end - 1} />
        </div>
        <div className="flex flex-col gap-1">
          <span className="font-medium">{`End Time (${zone})`}</span>
          <TimeStepper label="End Time" value={end} onChange={setEnd} min={empty ? end : start + 1} max={empty ? end : bounds.max} />
        </div>
      </div>
      <div className="rounded-md border bg-gray-50 p-3" aria-label="Duration summary">
        <p>{`Original Duration: ${formatDuration(gapLength)}`}</p>
        <p>{`New Duration: ${valid ? formatDuration(minutes * 60) : "Invalid range"}`}</p>
        <p>{`Change: ${valid ? changeText : "—"}`}</p>
        {bounds.heldAtNow && <p>{`Untracked so far: ${empty ? "none" : stretch(bounds.min, bounds.max)}`}</p>}
        {claims.length > 0 && <p>{`Already requested: ${claims.map((claim) => stretch(claim.start, claim.end)).join(", ")}`}</p>}
        <p>{`Requested: ${valid ? stretch(start, end) : "none"}`}</p>
        <p className={within ? "text-green-700" : "text-red-600"}>
          {within
            ? "✓ Within limits"
            : empty
              ? "✗ Nothing to request yet"
              : outside
                ? "✗ Outside the untracked time"
                : valid
                  ? "✗ Not within limit"
                  : "Start time must be earlier than end time"}
        </p>
        {/* Inside the summary, so an empty one leaves no room between it and the project. */}
        <div aria-live="polite">{problem && <p className="mt-2 rounded-md bg-red-50 p-2 text-red-700">{problem}</p>}</div>
      </div>
      <div className="flex flex-col gap-1">
        <label htmlFor="adjust-project" className="font-medium">
          Project Name *
        </label>
        <SelectWithSearch
          id="adjust-project"
          label="Project Name"
          options={projectNames}
          value={project.projectName}
          // Another project's tasks differ: the task is chosen again.
          onChange={(projectName) => setProject((p) => (p.projectName === projectName ? p : { projectName, taskName: "" }))}
          placeholder="Select project"
          searchPlaceholder="Search projects..."
        />
      </div>
      <div className="flex flex-col gap-1">
        <label htmlFor="adjust-task" className="font-medium">
          Task Name *
        </label>
        <SelectWithSearch
          id="adjust-task"
          label="Task Name"
          options={project.projectName ? tasks : []}
          value={project.taskName}
          onChange={(taskName) => setProject((p) => ({ ...p, taskName }))}
          placeholder="Select task"
          searchPlaceholder="Search tasks..."
        />
      </div>
      <label className="flex flex-col gap-1 font-medium">
        Remarks
        <textarea
          rows={3}
          maxLength={REMARK_LIMIT}
          placeholder="Add Remark here"
          value={remark}
          onChange={(e) => setRemark(e.target.value)}
          className="resize-none rounded-md border px-3 py-2 font-normal"
        />
        <span className="text-right text-xs font-normal text-gray-500">{`${remark.length} / ${REMARK_LIMIT}`}</span>
      </label>
      {error && (
        <p role="alert" className="rounded-md bg-red-50 p-2 text-red-700">
          {error}
        </p>
      )}
      <button
        type="submit"
        disabled={!within || busy || !project.projectName || !project.taskName}
        className="w-full rounded-md bg-gray-900 py-2 text-white disabled:opacity-40"
      >
        {busy ? "Submitting..." : "Submit Request"}
      </button>
    </form>
  );
}
