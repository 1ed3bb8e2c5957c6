import { useAtomValue } from "jotai";
import { useCallback } from "react";
import { userState, type ActiveTask } from "../state/atoms";
import { addRecentSession } from "./recentSessions";
import { TrackerComponent } from "./TrackerComponent";

export function TrackingScreen() {
  const userId = String(useAtomValue(userState).userId ?? "");
  const recordSession = useCallback((task: ActiveTask) => void addRecentSession(userId, task), [userId]);
  return (
    <div className="flex flex-col gap-6 p-6">
      <TrackerComponent recordSession={recordSession} />
    </div>
  );
}
