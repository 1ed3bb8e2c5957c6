// Desktop notifications. They are sent without waiting: a notification that
// cannot be shown never holds up or fails what sent it.
import { errorText, notifications } from "../bridge/bridge";

export function sendNotification(title: string, body: string): void {
  notifications.send(title, body).catch((error) => console.warn("⚠️ Notification not shown:", errorText(error)));
}

/** Asks for the permission once when it is not granted yet; later notifications are sent either way. */
export async function ensureNotificationPermission(): Promise<void> {
  try {
    if (await notifications.isPermissionGranted()) return;
    if ((await notifications.requestPermission()) !== "granted") console.warn("Notifications permission denied");
  } catch (error) {
    console.warn("⚠️ Notification permission check failed:", errorText(error));
  }
}
