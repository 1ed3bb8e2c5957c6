// The coloured block at the top of the tracking screen: the chosen task, the
// status, the day's total against the target, the buttons and the breaks.
import { useAtomValue } from "jotai";
import { Loader2, Pause, Play, Square, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { ensureNotificationPermission } from "../notify/notifications";
import { activeTaskState, trackingStatusAtom, type TrackingStatus } from "../state/atoms";
import { BreakChip, type ChipTone } from "./BreakChip";
import { DayClock } from "./DayClock";
import { ErrorPopup } from "./ErrorPopup";
import { ERROR_SHOWN_MS } from "./errorShown";
import { truncate } from "./format";
import { MessageDialog } from "./MessageDialog";
import { StatusTag } from "./StatusTag";
import { trackingErrorText } from "../timer/trackingErrors";
import { useAutoStartTracking } from "./useAutoStartTracking";
import { useBreaks } from "./useBreaks";
import { useTrackerActions, type RecordSession } from "./useTrackerActions";

// Each state's colour, and the chips' shade on it. White text needs a deep
// colour (4.5:1 even at the secondary lines' 90 % opacity), so the green and the
// blue are darker shades of the brand's; chips darken a deep colour rather than
// lighten it, which would wash the white text out, and lighten the yellow.
const DEEP_CHIP: ChipTone = { chip: "bg-black/15", hover: "hover:bg-black/25" };
const LIGHT_CHIP: ChipTone = { chip: "bg-white/25", hover: "hover:bg-white/40" };
const COLOURS: Record<TrackingStatus, { panel: string; chips: ChipTone }> = {
  started: { panel: "bg-[#047745] text-white", chips: DEEP_CHIP },
  paused: { panel: "bg-yellow-400 text-gray-900", chips: LIGHT_CHIP },
  break: { panel: "bg-yellow-400 text-gray-900", chips: LIGHT_CHIP },
  notTracking: { panel: "bg-[hsl(233_94%_58%)] text-white", chips: DEEP_CHIP },
};

// Start turns into Pause in the same spot, and Stop appears beside it: a
// second click of a double click must not act on the button that just appeared.
const SETTLE_MS = 600;

/** True for a short time after each change of status. */
function useSettling(status: TrackingStatus) {
  const [seen, setSeen] = useState(status);
  const [settling, setSettling] = useState(false);
  if (seen !== status) {
    setSeen(status);
    setSettling(true);
  }
  useEffect(() => {
    if (!settling) return;
    const id = setTimeout(() => setSettling(false), SETTLE_MS);
    return () => clearTimeout(id);
  }, [settling, status]);
  return settling;
}

function useErrorText() {
  const [error, setError] = useState("");
  useEffect(() => {
    if (!error) return;
    const id = setTimeout(() => setError(""), ERROR_SHOWN_MS);
    return () => clearTimeout(id);
  }, [error]);
  const report = useCallback((cause: unknown, action: string) => setError(trackingErrorText(cause, action)), []);
  return { error, setError, report };
}

export function TrackerComponent({ recordSession }: { recordSession: RecordSession }) {
  const status = useAtomValue(trackingStatusAtom);
  const activeTask = useAtomValue(activeTaskState);
  const { error, setError, report } = useErrorText();
  const actions = useTrackerActions(recordSession, report);
  const breaks = useBreaks(setError, report);
  useAutoStartTracking(recordSession);

  useEffect(() => void ensureNotificationPermission(), []);

  const settling = useSettling(status);
  const mainButton = useRef<HTMLButtonElement>(null);
  const stopPressed = useRef(false);
  // The Stop button leaves with the stop: the focus it had goes to the button that starts again.
  useEffect(() => {
    if (status !== "notTracking" || !stopPressed.current) return;
    stopPressed.current = false;
    if (document.activeElement === null || document.activeElement === document.body) mainButton.current?.focus();
  }, [status]);
  // Arriving with the focus nowhere (after signing in, say), it starts on the main action.
  useEffect(() => {
    if (document.activeElement === null || document.activeElement === document.body) mainButton.current?.focus();
  }, []);
  // Not `disabled`: a disabled button drops the keyboard focus at every change.
  const anyBusy = actions.busy !== null || actions.stopping || breaks.ending || settling;
  const mainLabel =
    status === "break"
      ? breaks.ending
        ? "Ending Break..."
        : "End Break"
      : status === "started"
        ? actions.busy === "pause"
          ? "Pausing..."
          : "Pause Tracking"
        : status === "paused"
          ? actions.busy === "start"
            ? "Resuming..."
            : "Resume Tracking"
          : actions.busy === "start"
            ? "Starting..."
            : "Start Tracking";
  const taskName = activeTask?.taskName || "No Task";
  const projectName = activeTask?.projectName || "No Project";

  return (
    <section aria-label="Tracking panel" data-status={status} className={`rounded-2xl p-6 shadow-md ${COLOURS[status].panel}`}>
      <div className="flex items-start justify-between gap-4">
        <div className="min-w-0">
          <StatusTag status={status} breakLabel={breaks.breakItem?.label ?? null} />
          <h2 className="mt-1 truncate text-2xl font-bold" title={taskName}>
            <bdi>{truncate(taskName, 30)}</bdi>
          </h2>
          <p className="truncate text-sm opacity-90" title={projectName}>
            <bdi>{truncate(projectName, 45)}</bdi>
          </p>
        </div>
        {activeTask && status === "notTracking" && (
          <button
            type="button"
            onClick={actions.deselect}
            className={`flex shrink-0 items-center gap-1 rounded-md px-2 py-1 text-xs ${COLOURS[status].chips.chip} ${COLOURS[status].chips.hover}`}
          >
            <X className="h-3 w-3" aria-hidden /> Deselect task
          </button>
        )}
      </div>

      <div className="mt-3">
        <BreakChip
          offered={breaks.offered}
          loadError={breaks.loadError}
          running={breaks.breakItem}
          runningSince={breaks.breakStart}
          starting={breaks.starting}
          onChoose={breaks.startBreak}
          tone={COLOURS[status].chips}
        />
      </div>

      <div className="mt-4 flex flex-wrap items-end justify-between gap-4">
        <DayClock />
        <div className="flex gap-2">
          <button
            ref={mainButton}
            type="button"
            aria-disabled={anyBusy}
            onClick={() => {
              if (!anyBusy) void (status === "break" ? breaks.endBreak() : actions.main());
            }}
            className="flex items-center gap-2 rounded-lg bg-white px-4 py-2 text-sm font-semibold text-gray-900 shadow hover:bg-gray-100 aria-disabled:opacity-60"
          >
            {status === "started" ? <Pause className="h-4 w-4" aria-hidden /> : <Play className="h-4 w-4" aria-hidden />}
            {mainLabel}
          </button>
          {status !== "notTracking" && (
            <button
              type="button"
              aria-disabled={anyBusy}
              onClick={() => {
                if (anyBusy) return;
                stopPressed.current = true;
                void actions.stop();
              }}
              className="flex items-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-sm font-semibold text-white shadow hover:bg-red-700 aria-disabled:opacity-60"
            >
              {actions.stopping ? (
                <>
                  <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
                  <span className="hidden sm:inline">Stopping &amp; Syncing...</span>
                  <span className="sm:hidden">Stopping...</span>
                </>
              ) : (
                <>
                  <Square className="h-4 w-4" aria-hidden /> Stop Tracking
                </>
              )}
            </button>
          )}
        </div>
      </div>

      <MessageDialog
        title="No Task Selected"
        message={actions.noTask ? 'Please choose a task under "Tasks" or "Assigned Tasks" to start tracking.' : null}
        onClose={actions.closeNoTask}
      />
      <ErrorPopup message={error} onClose={() => setError("")} />
    </section>
  );
}
