import { GlobalTimer } from "./GlobalTimer";
import { SessionStatsSync } from "./SessionStatsSync";

/**
 * The clock and the checks that keep it in step with the program. Mounted in
 * the main window only, so one window keeps the day's totals.
 */
export function MainWindowServices() {
  return (
    <>
      <GlobalTimer />
      <SessionStatsSync />
    </>
  );
}
