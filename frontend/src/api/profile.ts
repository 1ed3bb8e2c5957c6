// The user's profile and the tracking settings derived from it, and the
// attendance heartbeat.
import { useSetAtom } from "jotai";
import { useCallback } from "react";
import { invoke } from "../bridge/bridge";
import { currentlyTrackingState, userSettingsAtom, type TrackingState, type UserSettings } from "../state/atoms";
import { apiClient, logRequestError } from "./apiClient";
import { fetchWithCache, type CachedResponse } from "./cache";

// Only the keys the settings are derived from; screens read more.
export interface Profile {
  shiftLength?: unknown;
  enableScreenRecording?: unknown;
  videoRecordingOptions?: {
    organizationEnabled?: unknown;
    availableChunkSizes?: { value?: string; minutes?: number }[];
  } | null;
  videoRecordingChunkSize?: string | null;
  screenshotFrequency?: { frequency?: number } | null;
  blurScreenshot?: unknown;
  callTimeout?: unknown;
  callTimeoutOptions?: { currentValue?: number } | null;
  [key: string]: unknown;
}

export async function getMe(): Promise<CachedResponse<Profile>> {
  try {
    return await fetchWithCache<Profile>("me", () => apiClient.get("/me"));
  } catch (error) {
    logRequestError("Failed to load the profile", error);
    throw error;
  }
}

export function updateMe(body: Partial<Profile>) {
  return apiClient.patch("/me", body);
}

export function sendAttendanceHeartbeat(trackedSeconds: number) {
  return apiClient.post("/logs/attendance/heartbeat", { trackedSeconds: Math.floor(trackedSeconds) });
}

/** Shift length in seconds: a number as it is, "HH:MM" as hours and minutes, else 0. */
export function parseShiftLength(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && value.includes(":")) {
    const [hours, minutes] = value.split(":").map((part) => Number(part));
    return (Number.isFinite(hours) ? hours : 0) * 3600 + (Number.isFinite(minutes) ? minutes : 0) * 60;
  }
  return 0;
}

/** The arguments of `save_settings` derived from a profile. */
export function settingsFromProfile(profile: Profile) {
  const shiftSeconds = parseShiftLength(profile.shiftLength);
  const options = profile.videoRecordingOptions ?? {};
  const chunkSize = profile.videoRecordingChunkSize || "FIVE_MIN";
  const chunk = (options.availableChunkSizes ?? []).find((entry) => entry.value === chunkSize);
  const callTimeoutValue = profile.callTimeoutOptions?.currentValue ?? profile.callTimeout;
  return {
    screenshotFrequency: profile.screenshotFrequency?.frequency ?? 0,
    blurScreenshot: Boolean(profile.blurScreenshot),
    callTimeout: Boolean(profile.callTimeout),
    timeout: typeof callTimeoutValue === "number" ? callTimeoutValue : 0,
    shiftLength: shiftSeconds,
    videoRecordingEnabled: Boolean(profile.enableScreenRecording),
    organizationVideoRecordingEnabled: Boolean(options.organizationEnabled),
    videoRecordingChunkSize: chunkSize,
    videoRecordingChunkMinutes: chunk?.minutes ?? 5,
  };
}

export interface SettingsSetters {
  setUserSettings: (value: UserSettings) => void;
  setTracking: (update: (prev: TrackingState) => TrackingState) => void;
}

/** Loads the profile, hands the settings to the program and the atoms. Throws on failure. */
export async function syncUserSettings({ setUserSettings, setTracking }: SettingsSetters): Promise<void> {
  try {
    const { data } = await getMe();
    const settings = settingsFromProfile(data);
    await invoke("save_settings", settings);
    setUserSettings({
      screenshotFrequency: settings.screenshotFrequency,
      blurScreenshot: settings.blurScreenshot,
      callTimeout: settings.callTimeout,
      timeout: settings.timeout,
      shift_length: Math.round(settings.shiftLength / 60),
      video_recording_enabled: settings.videoRecordingEnabled,
      organization_video_recording_enabled: settings.organizationVideoRecordingEnabled,
      video_recording_chunk_size: settings.videoRecordingChunkSize,
      video_recording_chunk_minutes: settings.videoRecordingChunkMinutes,
    });
    setTracking((prev) => ({ ...prev, dailyTargetSeconds: settings.shiftLength }));
  } catch (error) {
    logRequestError("Failed to sync user settings", error);
    throw error;
  }
}

export function useSyncUserSettings(): () => Promise<void> {
  const setUserSettings = useSetAtom(userSettingsAtom);
  const setTracking = useSetAtom(currentlyTrackingState);
  return useCallback(() => syncUserSettings({ setUserSettings, setTracking }), [setUserSettings, setTracking]);
}
