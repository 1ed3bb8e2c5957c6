// The signed-in home screen: the tracking panel above the picker on the left
// and the assigned tasks and recent sessions on the right.
import { useAtomValue, useSetAtom, useStore } from "jotai";
import { useCallback, useEffect, useState } from "react";
import { activeTaskState, lastTrackedOnAtom, trackingStatusAtom, userState, type ActiveTask } from "../state/atoms";
import { MessageDialog } from "./MessageDialog";
import { ProjectTaskPicker } from "./ProjectTaskPicker";
import type { AssignedTask } from "./projects";
import { addRecentSession, readRecentSessions, RECENT_SESSIONS_CHANGED } from "./recentSessions";
import { AssignedTasks, RecentSessions } from "./SessionLists";
import { TrackerComponent } from "./TrackerComponent";

function useRecentSessions(userId: string) {
  const [sessions, setSessions] = useState(() => readRecentSessions(userId));
  useEffect(() => {
    const reload = () => setSessions(readRecentSessions(userId));
    reload();
    window.addEventListener(RECENT_SESSIONS_CHANGED, reload);
    return () => window.removeEventListener(RECENT_SESSIONS_CHANGED, reload);
  }, [userId]);
  return sessions;
}

export function TrackingScreen() {
  const userId = String(useAtomValue(userState).userId ?? "");
  const status = useAtomValue(trackingStatusAtom);
  const setActiveTask = useSetAtom(activeTaskState);
  const sessions = useRecentSessions(userId);
  const [assigned, setAssigned] = useState<AssignedTask[] | null | "failed">(null);
  const [blocked, setBlocked] = useState<string | null>(null);

  const store = useStore();
  // The last stop, however it came, ends the newest entry's run.
  const recordSession = useCallback(
    (task: ActiveTask) => void addRecentSession(userId, task, Date.now(), store.get(lastTrackedOnAtom)),
    [userId, store],
  );
  const onTasksExtracted = useCallback((tasks: AssignedTask[] | null | "failed") => setAssigned(tasks), []);
  const chooseAssigned = (task: ActiveTask) => {
    if (status !== "notTracking")
      setBlocked("You cannot switch tasks while tracking is active. Please stop tracking first.");
    else setActiveTask(task);
  };

  return (
    <div className="flex flex-col gap-6 p-6">
      <TrackerComponent recordSession={recordSession} />
      <div className="flex flex-col gap-6 lg:flex-row">
        <div className="min-w-0 lg:w-[65%]">
          <ProjectTaskPicker onTasksExtracted={onTasksExtracted} onBlocked={setBlocked} />
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-6">
          <AssignedTasks tasks={assigned} onSelect={chooseAssigned} />
          <RecentSessions sessions={sessions} />
        </div>
      </div>
      <MessageDialog title="Stop Tracking First" message={blocked} onClose={() => setBlocked(null)} />
    </div>
  );
}
