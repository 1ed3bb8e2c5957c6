// The program's tracking state is the truth and the page is its view. A page
// that loads (the window's first page, or one reloaded while tracking runs)
// and a page that finds the program doing something else than it shows take
// the program's state whole: its status, the task it records under, the open
// break and the day's totals, with what the counters lack since they were last
// set, so the clock goes on from where the page before stood.
import type { createStore } from "jotai";
import { invokeChecked } from "../bridge/bridge";
import { breakStatusSchema, selectionSchema, trackingStatusSchema } from "../bridge/replies";
import {
  activeTaskState,
  breakStartTimeAtom,
  currentBreakItemAtom,
  type ActiveTask,
  type BreakItem,
  type TrackingStatus,
} from "../state/atoms";
import { correctBreakClock } from "./breakClock";
import { BREAK_ICONS } from "./breakIcons";
import { readTodayTotals } from "./commands";
import { countedDay } from "./dayGuard";
import type { Totals } from "./saveTime";

type Store = ReturnType<typeof createStore>;

export interface OpenBreak {
  item: BreakItem;
  /** Unix seconds. */
  start: number;
  /** How long it had lasted when the program was asked, in real time. */
  lastedSeconds: number;
}

export interface ProgramStatus {
  status: TrackingStatus;
  openBreak: OpenBreak | null;
  /** Milliseconds the day's counters lack: worked, and on the open break. */
  unsaved: { work: number; onBreak: number };
}

export interface ProgramState extends ProgramStatus {
  /** The task of the run or break the program holds; null while it holds neither. */
  task: ActiveTask | null;
  /** The day's totals as the program holds them, with what its counters lack. */
  totals: Totals;
}

/** The break the program holds open, with how long it has lasted so far; null: none. */
export async function readProgramBreak(): Promise<{ onBreak: boolean; openBreak: OpenBreak | null }> {
  const held = await invokeChecked("get_break_status", breakStatusSchema);
  const openBreak: OpenBreak | null =
    held?.on_break &&
    held.break_type !== undefined &&
    held.start_time !== undefined &&
    held.intended_duration_seconds !== undefined &&
    held.elapsed_seconds !== undefined
      ? {
          item: {
            label: held.break_type,
            duration: held.intended_duration_seconds,
            icon: BREAK_ICONS[held.break_type] ?? "⏸️",
          },
          start: held.start_time,
          lastedSeconds: held.elapsed_seconds,
        }
      : null;
  return { onBreak: held?.on_break ?? false, openBreak };
}

/** The program's status: a break it holds open is shown as one, whether a run goes on or not. */
export async function readProgramStatus(): Promise<ProgramStatus> {
  const [flags, held] = await Promise.all([
    invokeChecked("get_tracking_status", trackingStatusSchema),
    readProgramBreak(),
  ]);
  const status: TrackingStatus = held.onBreak
    ? "break"
    : !flags?.active
      ? "notTracking"
      : flags.paused
        ? "paused"
        : "started";
  const unsaved = { work: flags?.unsaved_work_ms ?? 0, onBreak: flags?.unsaved_break_ms ?? 0 };
  return { status, openBreak: held.openBreak, unsaved };
}

/** The project and task the program stamps on what it records. */
export async function readProgramTask(): Promise<ActiveTask | null> {
  const [project, task] = await Promise.all([
    invokeChecked("get_project", selectionSchema),
    invokeChecked("get_task", selectionSchema),
  ]);
  if (!project && !task) return null;
  return {
    taskName: task?.name ?? "",
    projectName: project?.name ?? "",
    projectId: project?.id ?? null,
    taskId: task?.id ?? null,
  };
}

/** The whole state. The totals are read first: on a new day that read moves the counters to it. */
export async function readProgramState(): Promise<ProgramState> {
  const saved = await readTodayTotals(countedDay());
  const found = await readProgramStatus();
  const task = found.status === "notTracking" ? null : await readProgramTask();
  const work = Math.round(found.unsaved.work / 1000);
  const onBreak = Math.round(found.unsaved.onBreak / 1000);
  return {
    ...found,
    task,
    totals: {
      totalTrackedSeconds: saved.totalTrackedSeconds + work + onBreak,
      breakSeconds: saved.breakSeconds + onBreak,
    },
  };
}

// A task the service gave no ids is not handed to the program, whose selection
// may then be older: the page's choice stands.
function recordsUnder(shown: ActiveTask, program: ActiveTask): boolean {
  if (shown.projectId === null || shown.taskId === null) return true;
  return shown.projectId === program.projectId && shown.taskId === program.taskId;
}

/** Shows the task the program records under, unless the page shows that one already. */
export function showProgramTask(store: Store, task: ActiveTask | null): void {
  if (!task) return;
  const shown = store.get(activeTaskState);
  if (!shown || !recordsUnder(shown, task)) store.set(activeTaskState, task);
}

/**
 * Shows the program's open break, or none: the break's own atoms follow the
 * status. The break's countdown goes on from how long the program says it has lasted.
 */
export function showProgramBreak(store: Store, openBreak: OpenBreak | null): void {
  if (!openBreak) {
    store.set(currentBreakItemAtom, null);
    store.set(breakStartTimeAtom, null);
    return;
  }
  const item = store.get(currentBreakItemAtom);
  if (item?.label !== openBreak.item.label) store.set(currentBreakItemAtom, openBreak.item);
  correctBreakClock(store, openBreak.start, openBreak.lastedSeconds);
}
