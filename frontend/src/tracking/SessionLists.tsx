// The right-hand column of the tracking screen: every task of the active
// projects, and the tasks tracked last.
import { useAtomValue } from "jotai";
import { activeTaskState, lastTrackedOnAtom, trackingStatusAtom, type ActiveTask } from "../state/atoms";
import { relativeTime, truncate } from "./format";
import type { AssignedTask } from "./projects";
import { lastWorkedOn, type RecentSession } from "./recentSessions";
import { SelectButton } from "./SelectButton";
import { useEverySecond } from "./useEverySecond";
import { WindowedList } from "../ui/WindowedList";

// Every task of every active project may be thousands: rows of one height,
// only those in view drawn (the box is 14rem high).
const ASSIGNED_ROW_HEIGHT = 52;
const ASSIGNED_LIST_HEIGHT = 224;

// Names come from the service: isolated, so a right-to-left override inside
// one cannot turn the text around it.
function Name({ text }: { text: string }) {
  return (
    <bdi className="block truncate" title={text}>
      {truncate(text, 35)}
    </bdi>
  );
}

export function AssignedTasks({ tasks, onSelect }: { tasks: AssignedTask[] | null | "failed"; onSelect: (task: ActiveTask) => void }) {
  const active = useAtomValue(activeTaskState);
  return (
    <section className="rounded-xl border p-4">
      <h3 className="mb-2 font-semibold">Assigned Tasks</h3>
      <div className="h-56 text-sm">
        {tasks === null ? (
          <p className="text-gray-500">Loading tasks…</p>
        ) : tasks === "failed" ? (
          <p className="text-red-700">Your tasks could not be loaded with your projects.</p>
        ) : tasks.length === 0 ? (
          <p className="text-gray-500">No tasks are assigned to you.</p>
        ) : (
          <WindowedList
            aria-label="Assigned Tasks"
            count={tasks.length}
            rowHeight={ASSIGNED_ROW_HEIGHT}
            maxHeight={ASSIGNED_LIST_HEIGHT}
            renderRow={(index, style) => {
              const task = tasks[index];
              const isActive =
                active?.taskName === task.taskName &&
                active?.projectName === task.projectName &&
                active?.taskId === task.id &&
                active?.projectId === task.project.id;
              return (
                <li
                  key={`${task.project.id}-${task.id}`}
                  style={style}
                  className={`group flex items-center gap-2 rounded-md px-2 ${isActive ? "bg-blue-50" : "hover:bg-gray-50"}`}
                >
                  <div className="min-w-0 flex-1">
                    <Name text={task.taskName} />
                    {/* Dark enough on the chosen row's blue too. */}
                    <span className="text-xs text-gray-600">
                      <Name text={task.projectName} />
                    </span>
                  </div>
                  <SelectButton
                    active={isActive}
                    label={isActive ? task.taskName : `${task.taskName} in ${task.projectName}`}
                    onSelect={() =>
                      onSelect({ taskName: task.taskName, taskId: task.id, projectName: task.projectName, projectId: task.project.id })
                    }
                  />
                </li>
              );
            }}
          />
        )}
      </div>
    </section>
  );
}

export function RecentSessions({ sessions }: { sessions: RecentSession[] }) {
  const status = useAtomValue(trackingStatusAtom);
  const lastTrackedOn = useAtomValue(lastTrackedOnAtom);
  // The ages move as the status line's does, so the two never read apart.
  useEverySecond(sessions.length > 0);
  const age = (session: RecentSession, i: number) => {
    const at = lastWorkedOn(session, i === 0, status, lastTrackedOn);
    return at === null ? "now" : relativeTime(at);
  };
  return (
    <section className="rounded-xl border p-4">
      <h3 className="mb-2 font-semibold">Recent Sessions</h3>
      <div className="h-56 overflow-y-auto text-sm">
        {sessions.length === 0 ? (
          <p className="text-gray-500">No data found</p>
        ) : (
          <ul aria-label="Recent Sessions">
            {sessions.map((session, i) => (
              <li key={session.id} className="px-2 py-1.5">
                <Name text={session.taskName} />
                <span className="flex gap-1 text-xs text-gray-500">
                  <Name text={session.projectName} /> · <span className="shrink-0">{age(session, i)}</span>
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}
