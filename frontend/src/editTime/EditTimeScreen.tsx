import { atom, useAtomValue } from "jotai";
import { Bell } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { toast } from "../notify/toast";
import { logRequestError } from "../api/apiClient";
import { getMe } from "../api/profile";
import { useDisplayZone } from "../state/userZone";
import { formatDuration } from "../insights/duration";
import { Modal } from "../ui/Modal";
import { isSampleDay, SampleNote, sampleNoteText } from "../ui/SampleNote";
import { TabPanel, Tabs } from "../ui/Tabs";
import { formatClockText, formatDay, formatIsoTime } from "../format/dates";
import { addDays, localZone, todayIn } from "../time/zonedTime";
import { trackingStatusAtom, userState, workedSecondsAtom } from "../state/atoms";
import { LoadFailure } from "../ui/LoadFailure";
import { useRetryFocus } from "../ui/useRetryFocus";
import { useLoad } from "../ui/useLoad";
import { useRefreshWhileTracking } from "../ui/useRefreshWhileTracking";
import { ActivityLogTable } from "./ActivityLogTable";
import { freeStretches, gapMinutes, logKey, pendingClaims, type AssignedProject, type Stretch } from "./adjustment";
import { getMyRequests } from "../requests/requestsApi";
import { DayView } from "./DayView";
import { RequestApprovalForm } from "./RequestApprovalForm";
import {
  blocksOf,
  breakSeconds,
  filterBySelection,
  flattenBlocks,
  lastActivityText,
  trackedSeconds,
  unsyncedSeconds,
  weekDays,
  withUnsynced,
  type ActivityLog,
  type Segment,
  type Selection,
  type TimeBlock,
} from "./timeline";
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

// The program's work of its day, read once a minute: enough for figures shown in minutes.
const programWorkAtom = atom((get) => Math.floor(get(workedSecondsAtom) / 60) * 60);

/**
 * Today's work that the program holds and the service's logs do not yet:
 * only when the shown range has today and the program's day is the display zone's today.
 */
function useUnsyncedToday(logs: readonly ActivityLog[], query: TimelineQuery, zone: string): { today: string; seconds: number } {
  const programWork = useAtomValue(programWorkAtom);
  const today = todayIn(zone);
  const shown = query.range === "day" ? query.date === today : query.startDate <= today && today <= query.endDate;
  const sameDay = today === todayIn(localZone());
  return { today, seconds: shown && sameDay ? unsyncedSeconds(logs, today, programWork, zone) : 0 };
}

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

const PANEL = "edit-time-period-panel";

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

/**
 * The stretches of each log that an adjustment waiting for approval claims:
 * from the user's requests, and each one sent here. Until the requests are in,
 * no log counts as free to adjust, so no stretch is asked for twice.
 */
function usePendingAdjustments(zone: string) {
  const load = useCallback(async () => {
    try {
      const body = ((await getMyRequests()).data ?? {}) as { activeRequests?: unknown; pastRequests?: unknown };
      const list = (value: unknown) => (Array.isArray(value) ? (value as unknown[]) : []);
      return [...list(body.activeRequests), ...list(body.pastRequests)];
    } catch (error) {
      logRequestError("Failed to fetch requests", error);
      throw error;
    }
  }, []);
  const known = useLoad(load);
  const [sent, setSent] = useState<readonly [string, Stretch][]>([]);
  const claims = useMemo(() => {
    const all = pendingClaims(known.data ?? [], zone);
    for (const [key, stretch] of sent) all.set(key, [...(all.get(key) ?? []), stretch]);
    return all;
  }, [known.data, sent, zone]);
  const add = useCallback((key: string, stretch: Stretch) => setSent((list) => [...list, [key, stretch]]), []);
  return { claims, ready: known.data !== null, failed: known.failed, reload: known.reload, add };
}

/** Whether some of a log's untracked time is not claimed yet (the form says when it is not over yet). */
function hasFreeTime(log: ActivityLog, claims: readonly Stretch[], zone: string): boolean {
  const gap = gapMinutes(log, zone);
  return freeStretches({ min: gap.start, max: gap.end, heldAtNow: false }, claims).length > 0;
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
  const adjustments = usePendingAdjustments(zone);
  const { claims } = adjustments;
  const canAdjust = canEdit && adjustments.ready;
  const claimsOf = (log: ActivityLog) => claims.get(logKey(log)) ?? [];
  const adjustable = (log: ActivityLog) => hasFreeTime(log, claimsOf(log), zone);
  const { retry: retryTimeline, contentRef: timelineRef, failureRef: timelineFailure } = useRetryFocus(!loaded.loading, loaded.failed, loaded.reload);
  const { retry: retryAdjustments, failureRef: adjustmentsFailure } = useRetryFocus(
    adjustments.ready || adjustments.failed,
    adjustments.failed,
    adjustments.reload,
    nextEditPlace,
  );

  const logs = useMemo(() => timeline?.logs ?? [], [timeline]);
  const shownDay = query.range === "day" ? query.date : undefined;
  const segments = useMemo(() => (timeline ? flattenBlocks(blocksOf(timeline.blocks, logs), zone, shownDay) : []), [timeline, logs, zone, shownDay]);
  const unsynced = useUnsyncedToday(logs, query, zone);
  const days = useMemo(() => withUnsynced(weekDays(logs, zone), unsynced.today, unsynced.seconds), [logs, zone, unsynced.today, unsynced.seconds]);
  const breaks = breakSeconds(logs);
  const rows = filterBySelection(logs, selection, zone);
  const firstEditable = rows.find((log) => log.editable && adjustable(log));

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
            panelId={PANEL}
            label="Period"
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
      <TabPanel id={PANEL} value={tab} className="flex flex-col gap-4">

      {/* The figures are the timeline's: none while it loads, and none in place of the ones a failed load did not bring. */}
      {!timeline ? (
        !loaded.failed && <p className="rounded-xl border bg-white px-4 py-3 text-sm text-gray-500">Loading totals...</p>
      ) : (
        <div className="flex flex-wrap gap-6 rounded-xl border bg-white px-4 py-3 text-sm">
          <span>
            Total Time Tracked: <strong>{formatDuration(trackedSeconds(logs) + unsynced.seconds)}</strong>
            {unsynced.seconds > 0 && <span className="text-gray-600">{` (${formatDuration(unsynced.seconds)} not synced yet)`}</span>}
          </span>
          {breaks > 0 && (
            <span>
              Breaks: <strong>{formatDuration(breaks)}</strong>
            </span>
          )}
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
            Last Activity: <strong>{lastActivityText(logs, tracking, zone, todayIn(zone))}</strong>
          </span>
        </div>
      )}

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
              setSelection(segment ? { date: shownDay ?? segment.block.date ?? "", start: segment.start, end: segment.end } : null);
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
      {timeline && <ActivityLogTable logs={rows} zone={zone} canEdit={canAdjust} pending={(log) => claimsOf(log).length > 0} adjustable={adjustable} onEdit={setEditing} />}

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
            claims={claimsOf(editing)}
            sample={isSampleDay(timeline?.reply, editing.date)}
            onSuccess={(message, claimed) => {
              toast.success(message);
              adjustments.add(logKey(editing), claimed);
            }}
            onClose={() => setEditing(null)}
          />
        )}
      </Modal>
      </TabPanel>
    </div>
  );
}
