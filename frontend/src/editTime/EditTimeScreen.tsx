import { useAtomValue } from "jotai";
import { Bell } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { toast } from "../notify/toast";
import { logRequestError } from "../api/apiClient";
import { getMe } from "../api/profile";
import { useDisplayZone } from "../state/userZone";
import { formatDuration } from "../insights/duration";
import { Modal } from "../ui/Modal";
import { SampleNote, sampleNoteText } from "../ui/SampleNote";
import { Tabs } from "../ui/Tabs";
import { formatClockText, formatDay, formatIsoTime } from "../format/dates";
import { addDays, dateInZone } from "../time/zonedTime";
import { trackingStatusAtom, userState } from "../state/atoms";
import { LoadFailure } from "../ui/LoadFailure";
import { useRetryFocus } from "../ui/useRetryFocus";
import { useLoad } from "../ui/useLoad";
import { ActivityLogTable } from "./ActivityLogTable";
import { logKey, pendingLogKeys, type AssignedProject } from "./adjustment";
import { getMyRequests } from "../requests/requestsApi";
import { DayView } from "./DayView";
import { RequestApprovalForm } from "./RequestApprovalForm";
import { blocksOf, filterBySelection, flattenBlocks, lastActivityText, trackedSeconds, weekDays, type ActivityLog, type Segment, type Selection, type TimeBlock } from "./timeline";
import { getTimeline, type TimelineQuery } from "./timelineApi";
import { LEGEND_ORDER, typeClass, typeStyle } from "./timeTypes";
import { WeekView } from "./WeekView";

interface Timeline {
  logs: ActivityLog[];
  blocks?: TimeBlock[];
  projects: AssignedProject[];
  reply: unknown;
}

function readTimeline(body: unknown): Timeline | null {
  const reply = (body ?? {}) as { data?: { activityLogs?: unknown; timeline?: unknown }; assignedProjects?: unknown };
  if (!Array.isArray(reply.data?.activityLogs)) return null;
  return {
    logs: reply.data.activityLogs as ActivityLog[],
    blocks: Array.isArray(reply.data.timeline) ? (reply.data.timeline as TimeBlock[]) : undefined,
    projects: Array.isArray(reply.assignedProjects) ? (reply.assignedProjects as AssignedProject[]) : [],
    reply: body,
  };
}

/** A log's time for the summary line: its instant in the zone, else its clock text, else "N/A". */
function summaryClock(iso: string | undefined, clock: string | undefined, zone: string): string {
  if (iso) return formatIsoTime(iso, zone) ?? "--:--";
  return formatClockText(clock) ?? "N/A";
}

const todayIn = (zone: string) => dateInZone(Date.now(), zone);

function useEditTimeAccess(): boolean {
  const [access, setAccess] = useState(false);
  useEffect(() => {
    getMe().then(
      (reply) => {
        console.log("User access response:", reply.source);
        setAccess(reply.data.editTimeAccess === true);
      },
      (error) => logRequestError("Failed to fetch user access", error),
    );
  }, []);
  return access;
}

// While tracking, what the service has received grows with each sync: the day is fetched again this often.
const REFRESH_MS = 60_000;

function useTimeline(userId: number | string, query: TimelineQuery) {
  const load = useCallback(async () => {
    try {
      const read = readTimeline((await getTimeline(userId, query)).data);
      if (!read) throw new Error("the reply has no activity logs");
      return read;
    } catch (error) {
      logRequestError("Failed to fetch timeline", error);
      throw error;
    }
  }, [userId, query]);
  const known = userId !== "" && userId !== null && userId !== undefined;
  return useLoad(known ? load : null);
}

/** Fetches the timeline again while tracking, and once when tracking stops. */
function useRefreshWhileTracking(refresh: () => void, tracking: boolean) {
  const was = useRef(tracking);
  useEffect(() => {
    if (was.current && !tracking) refresh();
    was.current = tracking;
    if (!tracking) return;
    const timer = setInterval(refresh, REFRESH_MS);
    return () => clearInterval(timer);
  }, [tracking, refresh]);
}

/**
 * Logs with an adjustment waiting for approval: from the user's requests, and
 * each one sent here. Until the requests are in, no log counts as free to
 * adjust, so none is offered twice.
 */
function usePendingAdjustments() {
  const load = useCallback(async () => {
    try {
      const body = ((await getMyRequests()).data ?? {}) as { activeRequests?: unknown; pastRequests?: unknown };
      const list = (value: unknown) => (Array.isArray(value) ? (value as unknown[]) : []);
      return pendingLogKeys([...list(body.activeRequests), ...list(body.pastRequests)]);
    } catch (error) {
      logRequestError("Failed to fetch requests", error);
      throw error;
    }
  }, []);
  const known = useLoad(load);
  const [sent, setSent] = useState<ReadonlySet<string>>(new Set());
  const pending = useMemo(() => new Set([...(known.data ?? []), ...sent]), [known.data, sent]);
  const add = useCallback((key: string) => setSent((keys) => new Set(keys).add(key)), []);
  return { pending, ready: known.data !== null, failed: known.failed, reload: known.reload, add };
}

/** Where the focus goes when the row whose "Edit Time" opened the form has no such button left: the next one, else the log. */
function nextEditPlace(): HTMLElement | null {
  const log = document.querySelector<HTMLElement>("[data-activity-log]");
  const edit = [...(log?.querySelectorAll<HTMLElement>("button") ?? [])].find((button) => button.textContent === "Edit Time");
  return edit ?? log;
}

export default function EditTimeScreen() {
  const user = useAtomValue(userState);
  const zone = useDisplayZone();
  const [tab, setTab] = useState<"day" | "week">("day");
  const [query, setQuery] = useState<TimelineQuery>(() => ({ range: "day", date: todayIn(zone) }));
  const loaded = useTimeline(user.userId, query);
  const timeline = loaded.data;
  const tracking = useAtomValue(trackingStatusAtom) !== "notTracking";
  useRefreshWhileTracking(loaded.refresh, tracking);
  const canEdit = useEditTimeAccess();
  const [selectedSegment, setSelectedSegment] = useState<Segment | null>(null);
  const [selectedBar, setSelectedBar] = useState<string | null>(null);
  const [selection, setSelection] = useState<Selection | null>(null);
  const [editing, setEditing] = useState<ActivityLog | null>(null);
  const adjustments = usePendingAdjustments();
  const { pending } = adjustments;
  const canAdjust = canEdit && adjustments.ready;
  const { retry: retryTimeline, contentRef: timelineRef, failureRef: timelineFailure } = useRetryFocus(!loaded.loading, loaded.failed, loaded.reload);
  const { retry: retryAdjustments, failureRef: adjustmentsFailure } = useRetryFocus(
    adjustments.ready || adjustments.failed,
    adjustments.failed,
    adjustments.reload,
    nextEditPlace,
  );

  const logs = useMemo(() => timeline?.logs ?? [], [timeline]);
  const segments = useMemo(() => (timeline ? flattenBlocks(blocksOf(timeline.blocks, logs), zone) : []), [timeline, logs, zone]);
  const days = useMemo(() => weekDays(logs), [logs]);
  const rows = filterBySelection(logs, selection);
  const firstEditable = rows.find((log) => log.editable && !pending.has(logKey(log)));

  const switchTab = (next: "day" | "week") => {
    setTab(next);
    setSelectedSegment(null);
    setSelectedBar(null);
    setSelection(null);
    const today = todayIn(zone);
    setQuery(next === "day" ? { range: "day", date: today } : { range: "custom", startDate: addDays(today, -6), endDate: today });
  };

  const first = logs[0];
  const last = logs[logs.length - 1];
  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex items-center justify-between">
        <div className="flex items-center gap-3">
          <Tabs
            tabs={[
              ["day", "Today"],
              ["week", "Week"],
            ]}
            value={tab}
            onChange={switchTab}
          />
          {/* "Today" names no day: the date says which one is shown. */}
          {query.range === "day" && <p className="text-sm text-gray-700">{formatDay(query.date, "weekdayDate")}</p>}
        </div>
        {canAdjust && firstEditable && (
          <button type="button" onClick={() => setEditing(firstEditable)} className="flex items-center gap-1.5 rounded-md border px-3 py-1.5 text-sm">
            <Bell className="h-4 w-4" aria-hidden /> Request Approval
          </button>
        )}
      </div>

      <div className="flex flex-wrap gap-6 rounded-xl border bg-white px-4 py-3 text-sm">
        <span>
          Total Time Tracked: <strong>{timeline ? formatDuration(trackedSeconds(logs)) : "N/A"}</strong>
          {timeline && tracking && <span className="text-gray-600"> (as synced so far)</span>}
        </span>
        {tab === "day" && (
          <>
            <span>
              Start Time: <strong>{first ? summaryClock(first.startISO, first.start, zone) : "N/A"}</strong>
            </span>
            <span>
              End Time: <strong>{last ? summaryClock(last.endISO, last.end, zone) : "N/A"}</strong>
            </span>
          </>
        )}
        <span>
          Last Activity: <strong>{timeline ? lastActivityText(logs, tracking, zone, todayIn(zone)) : "N/A"}</strong>
        </span>
      </div>

      <SampleNote text={timeline && sampleNoteText(timeline.reply)} />

      <section ref={timelineRef} tabIndex={-1} className="rounded-xl border bg-white p-4 outline-none" aria-label="Timeline">
        <div className="mb-3 flex flex-wrap gap-3 text-xs">
          {LEGEND_ORDER.map((type) => (
            <span key={type} className="flex items-center gap-1">
              <span className={`h-3 w-3 rounded-sm ${typeClass(type)}`} style={typeStyle(type)} /> {type}
            </span>
          ))}
        </div>
        {loaded.failed ? (
          <LoadFailure message="The timeline could not be loaded." onRetry={retryTimeline} buttonRef={timelineFailure} />
        ) : !timeline ? (
          <p className="text-sm text-gray-500">Loading timeline...</p>
        ) : tab === "day" ? (
          <DayView
            segments={segments}
            zone={zone}
            selected={selectedSegment}
            onSelect={(segment) => {
              setSelectedSegment(segment);
              setSelection(segment ? { date: segment.block.date ?? (query.range === "day" ? query.date : ""), start: segment.start, end: segment.end } : null);
            }}
          />
        ) : (
          <WeekView days={days} zone={zone} selected={selectedBar} onSelect={(key, next) => (setSelectedBar(key), setSelection(next))} />
        )}
      </section>

      {canEdit && adjustments.failed && (
        <LoadFailure
          message="Your pending time adjustments could not be checked, so none can be requested yet."
          onRetry={retryAdjustments}
          buttonRef={adjustmentsFailure}
        />
      )}
      {timeline && <ActivityLogTable logs={rows} zone={zone} canEdit={canAdjust} pending={pending} onEdit={setEditing} />}

      <Modal
        open={editing !== null}
        onOpenChange={(open) => !open && setEditing(null)}
        title="Request Time Adjustment"
        width="max-w-2xl"
        returnFocusTo={nextEditPlace}
      >
        {editing && (
          <RequestApprovalForm
            log={editing}
            limit={15}
            setting="BELOW_15_MIN"
            zone={zone}
            projects={timeline?.projects ?? []}
            onSuccess={(message) => {
              toast.success(message);
              adjustments.add(logKey(editing));
            }}
            onClose={() => setEditing(null)}
          />
        )}
      </Modal>
    </div>
  );
}
