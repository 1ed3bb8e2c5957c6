// The hand-over between the main window's idle watch and the countdown
// window: the seconds to count, written to the storage both windows share
// just before the countdown window is shown, and taken by that window once.
import { KEYS, readText, removeKeys, writeText } from "../state/storage";

export const COUNTDOWN_SECONDS = 60;
export const COUNTDOWN_LABEL = "countdown";

export function requestCountdown(): void {
  writeText(KEYS.countdownSecs, String(COUNTDOWN_SECONDS));
}

/** The seconds asked for, removing the request; null when there is none or it is not a positive number. */
export function takeCountdownRequest(): number | null {
  const text = readText(KEYS.countdownSecs);
  if (text === null) return null;
  removeKeys(KEYS.countdownSecs);
  const seconds = Number(text);
  return Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : null;
}

/** The whole minutes the sentence names: the allowed idleness less the countdown's minute. */
export function idleMinutes(timeout: number): number {
  return timeout > 1 ? timeout - 1 : 1;
}
