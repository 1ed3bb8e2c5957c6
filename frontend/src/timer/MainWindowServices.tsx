import { IdleCountdownWatcher } from "../idle/IdleCountdownWatcher";
import { GlobalTimer } from "./GlobalTimer";
import { HeartbeatService } from "./HeartbeatService";
import { SessionStatsSync } from "./SessionStatsSync";

/**
 * The clock, the checks that keep it in step with the program, the attendance
 * heartbeat and the idle watch. Mounted in the main window only, so one window
 * keeps the day's totals.
 */
export function MainWindowServices() {
  return (
    <>
      <GlobalTimer />
      <HeartbeatService />
      <IdleCountdownWatcher />
      <SessionStatsSync />
    </>
  );
}
