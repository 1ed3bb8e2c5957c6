import { errorText, invokeChecked } from "../bridge/bridge";
import { secondsReply } from "../bridge/replies";
import { logRequestError } from "./apiClient";
import { sendAttendanceHeartbeat } from "./profile";

/** Sends today's total as the attendance heartbeat; failures are only logged. */
export async function sendHeartbeatWithTodayTotal(): Promise<void> {
  let seconds = 0;
  try {
    seconds = (await invokeChecked("get_today_total_time", secondsReply)) ?? 0;
  } catch (error) {
    console.warn("⚠️ Could not read today's total for the heartbeat:", errorText(error));
  }
  try {
    await sendAttendanceHeartbeat(seconds);
  } catch (error) {
    logRequestError("Attendance heartbeat failed", error);
  }
}
