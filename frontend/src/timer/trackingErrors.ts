import { errorText } from "../bridge/bridge";
import { sendNotification } from "../notify/notifications";

/** The text shown for a failed action, and the notification that tells the user about it. */
export function trackingErrorText(error: unknown, action: string): string {
  const what = action.toLowerCase();
  sendNotification("⚠️ Tracking Error", `Failed to ${what}. Please try again.`);
  return `Failed to ${what}: ${errorText(error)}`;
}
