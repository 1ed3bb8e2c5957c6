import { IdleCountdownWatcher } from "../idle/IdleCountdownWatcher";
import { BreakService } from "./BreakService";
import { GlobalTimer } from "./GlobalTimer";
import { HeartbeatService } from "./HeartbeatService";
import { SessionStatsSync } from "./SessionStatsSync";
import { StopListener } from "./StopListener";

/**
 * The clock, the checks that keep it in step with the program, the attendance
 * heartbeat, the idle watch, the stop the countdown window announces and the
 * breaks' start-up and expiry. Mounted in the main window only, so one window
 * keeps the day's totals; they run whichever screen is shown.
 */
export function MainWindowServices() {
  return (
    <>
      <GlobalTimer />
      <HeartbeatService />
      <IdleCountdownWatcher />
      <SessionStatsSync />
      <StopListener />
      <BreakService />
    </>
  );
}
