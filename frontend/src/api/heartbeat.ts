import { errorText, invoke } from "../bridge/bridge";
import { logRequestError } from "./apiClient";
import { sendAttendanceHeartbeat } from "./profile";

/** Sends today's total as the attendance heartbeat; failures are only logged. */
export async function sendHeartbeatWithTodayTotal(): Promise<void> {
  let seconds = 0;
  try {
    const total = Number(await invoke("get_today_total_time"));
    seconds = Number.isFinite(total) ? total : 0;
  } catch (error) {
    console.warn("⚠️ Could not read today's total for the heartbeat:", errorText(error));
  }
  try {
    await sendAttendanceHeartbeat(seconds);
  } catch (error) {
    logRequestError("Attendance heartbeat failed", error);
  }
}
