// The page's shared state. Atoms with a persistence rule read local storage
// when they are first used in a page and write it back on change.
import { atom, type SetStateAction, type WritableAtom } from "jotai";
import { atomWithLazy } from "jotai/utils";
import { z } from "../zod";
import type { TimezoneEntry } from "../zones/zoneTable";
import type { StoredUser } from "./records";
import { KEYS, lenient, readInteger, readJson, readText, removeKeys, writeText } from "./storage";

export interface AuthState {
  isAuthenticated: boolean;
  loading: boolean;
}
export const authAtom = atom<AuthState>({ isAuthenticated: false, loading: true });

export const defaultUserState: StoredUser = {
  userId: "",
  userName: "",
  userEmail: "",
  userTimezone: null,
  organisation: "",
  organisationId: null,
  accessLevel: "",
  organisationSettings: null,
};
export const userState = atom<StoredUser>(defaultUserState);

// The time zone last chosen in the picker, for the rest of the run.
export const timezoneAtom = atom<TimezoneEntry | null>(null);
/** The task the tracking panel starts; ids are null when the service gave none. */
export interface ActiveTask {
  taskName: string;
  projectName: string;
  projectId: number | null;
  taskId: number | null;
}
export const activeTaskState = atom<ActiveTask | null>(null);

/** A break the organisation offers; `duration` in seconds. */
export interface BreakItem {
  label: string;
  duration: number;
  icon: string;
}
export const currentBreakItemAtom = atom<BreakItem | null>(null);
export const currentBreakSecondsAtom = atom(0);
// True while a break is being ended, by hand or because its time is up: one end at a time.
export const breakEndingAtom = atom(false);

export type TrackingStatus = "notTracking" | "started" | "paused" | "break";

export interface TrackingState {
  taskName: string;
  projectName: string;
  totalTrackedSeconds: number;
  workSeconds: number;
  breakSeconds: number;
  trackedHours: number;
  trackedMinutes: number;
  trackedSeconds: number;
  /** The organisation's shift length; 0 until it is known, when no goal is shown. */
  dailyTargetSeconds: number;
  lastReset: string;
  trackingStatus: TrackingStatus;
  isInitialized: boolean;
}

/** Today's date in UTC as YYYY-MM-DD. */
export function utcDate(now = new Date()): string {
  return now.toISOString().slice(0, 10);
}

const pageLoadDate = utcDate();

export function defaultTrackingState(): TrackingState {
  return {
    taskName: "",
    projectName: "",
    totalTrackedSeconds: 0,
    workSeconds: 0,
    breakSeconds: 0,
    trackedHours: 0,
    trackedMinutes: 0,
    trackedSeconds: 0,
    dailyTargetSeconds: 0,
    lastReset: pageLoadDate,
    trackingStatus: "notTracking",
    isInitialized: false,
  };
}

export interface UserSettings {
  screenshotFrequency: number;
  blurScreenshot: boolean;
  callTimeout: boolean;
  timeout: number;
  /** Shift length in minutes. */
  shift_length: number;
  video_recording_enabled: boolean;
  organization_video_recording_enabled: boolean;
  video_recording_chunk_size: string;
  video_recording_chunk_minutes: number;
}

export const defaultUserSettings: UserSettings = {
  screenshotFrequency: 0,
  blurScreenshot: false,
  callTimeout: false,
  timeout: 0,
  shift_length: 0,
  video_recording_enabled: false,
  organization_video_recording_enabled: false,
  video_recording_chunk_size: "FIVE_MIN",
  video_recording_chunk_minutes: 5,
};

/** A lazily loaded atom whose every change also runs `persist`. */
function persistedAtom<T>(load: () => T, persist: (value: T) => void): WritableAtom<T, [SetStateAction<T>], void> {
  const base = atomWithLazy(load);
  return atom(
    (get) => get(base),
    (get, set, update: SetStateAction<T>) => {
      const next = typeof update === "function" ? (update as (prev: T) => T)(get(base)) : update;
      set(base, next);
      persist(next);
    },
  );
}

// The stored settings' shift, with the rest of the record kept as it is for the write-back.
const storedShiftSchema = z.looseObject({ shift_length: lenient(z.number()) });

const storedTrackingSchema = z.object({
  taskName: lenient(z.string()),
  projectName: lenient(z.string()),
  dailyTargetSeconds: lenient(z.number()),
  lastReset: lenient(z.string()),
});

export function loadTrackingState(today = utcDate()): TrackingState {
  const state = { ...defaultTrackingState(), lastReset: today };
  const settings = readJson(KEYS.userSettings, storedShiftSchema);
  if (settings?.shift_length !== undefined) {
    // Older builds stored the shift in seconds; anything above a day of minutes must be seconds.
    if (settings.shift_length > 1440) {
      settings.shift_length = Math.round(settings.shift_length / 60);
      writeText(KEYS.userSettings, JSON.stringify(settings));
    }
    if (settings.shift_length > 0) state.dailyTargetSeconds = settings.shift_length * 60;
  }
  const saved = readJson(KEYS.currentlyTrackingState, storedTrackingSchema);
  if (saved?.lastReset === today) {
    state.taskName = saved.taskName ?? "";
    state.projectName = saved.projectName ?? "";
    if (saved.dailyTargetSeconds) state.dailyTargetSeconds = saved.dailyTargetSeconds;
    state.lastReset = saved.lastReset;
    state.isInitialized = false;
  }
  return state;
}

type StoredTracking = Pick<TrackingState, "taskName" | "projectName" | "dailyTargetSeconds" | "lastReset">;

function storedTrackingIs(fields: StoredTracking): boolean {
  const text = readText(KEYS.currentlyTrackingState);
  if (text === null) return false;
  try {
    const stored = JSON.parse(text) as Partial<StoredTracking> | null;
    return (
      stored?.taskName === fields.taskName &&
      stored.projectName === fields.projectName &&
      stored.dailyTargetSeconds === fields.dailyTargetSeconds &&
      stored.lastReset === fields.lastReset
    );
  } catch {
    return false;
  }
}

// The clock changes the record every second but none of its stored fields:
// the record is written only when one of them changes, so a running clock
// writes nothing, and lastUpdated is the time of that change.
export const currentlyTrackingState = persistedAtom<TrackingState>(
  () => loadTrackingState(),
  (value) => {
    if (!value.isInitialized) return;
    const { taskName, projectName, dailyTargetSeconds, lastReset } = value;
    const fields = { taskName, projectName, dailyTargetSeconds, lastReset };
    if (storedTrackingIs(fields)) return;
    writeText(KEYS.currentlyTrackingState, JSON.stringify({ ...fields, lastUpdated: Date.now() }));
  },
);

// Single fields of the tracking record. The clock changes the record every
// second; a reader of one of these renders again only when its field changes.
export const trackingStatusAtom = atom((get) => get(currentlyTrackingState).trackingStatus);
export const trackingInitializedAtom = atom((get) => get(currentlyTrackingState).isInitialized);
/** The day's worked seconds: the stored total holds the breaks as well, which are not work. */
export const workedSeconds = (tracking: Pick<TrackingState, "totalTrackedSeconds" | "breakSeconds">) =>
  Math.max(0, tracking.totalTrackedSeconds - tracking.breakSeconds);
export const workedSecondsAtom = atom((get) => workedSeconds(get(currentlyTrackingState)));
export const dailyTargetSecondsAtom = atom((get) => get(currentlyTrackingState).dailyTargetSeconds);

export const breakStartTimeAtom = persistedAtom<number | null>(
  () => readInteger(KEYS.breakStartTime),
  (value) => (value === null ? removeKeys(KEYS.breakStartTime) : writeText(KEYS.breakStartTime, String(value))),
);

// The stored settings are taken whole; a setting that is missing or of another type takes its default.
const storedUserSettingsSchema = z.looseObject({
  screenshotFrequency: z.catch(z.number(), defaultUserSettings.screenshotFrequency),
  blurScreenshot: z.catch(z.boolean(), defaultUserSettings.blurScreenshot),
  callTimeout: z.catch(z.boolean(), defaultUserSettings.callTimeout),
  timeout: z.catch(z.number(), defaultUserSettings.timeout),
  shift_length: z.catch(z.number(), defaultUserSettings.shift_length),
  video_recording_enabled: z.catch(z.boolean(), defaultUserSettings.video_recording_enabled),
  organization_video_recording_enabled: z.catch(z.boolean(), defaultUserSettings.organization_video_recording_enabled),
  video_recording_chunk_size: z.catch(z.string(), defaultUserSettings.video_recording_chunk_size),
  video_recording_chunk_minutes: z.catch(z.number(), defaultUserSettings.video_recording_chunk_minutes),
});

export function loadUserSettings(): UserSettings {
  return (
    readJson(KEYS.userSettings, storedUserSettingsSchema, "Failed to parse userSettings from localStorage") ??
    defaultUserSettings
  );
}

export const userSettingsAtom = persistedAtom<UserSettings>(loadUserSettings, (value) =>
  writeText(KEYS.userSettings, JSON.stringify(value)),
);

// The last stop time belongs to the signed-in user, so it is read under that
// user's key until something sets it.
const lastTrackedOnOverride = atom<{ value: number | null } | null>(null);
/** When tracking last stopped because nobody answered the idle countdown (the last stop's time when it did). */
export const idleStoppedAtAtom = atom<number | null>(null);
/** Whether the last stop was the idle countdown's: its time is the last stop's. */
export const stoppedForIdleAtom = atom((get) => {
  const at = get(idleStoppedAtAtom);
  return at !== null && at === get(lastTrackedOnAtom);
});

export const lastTrackedOnAtom = atom(
  (get) => {
    const override = get(lastTrackedOnOverride);
    if (override) return override.value;
    const userId = get(userState).userId;
    return userId === "" ? null : readInteger(KEYS.lastTrackedOnPrefix + userId);
  },
  (get, set, value: number | null) => {
    set(lastTrackedOnOverride, { value });
    const userId = get(userState).userId;
    if (value !== null && userId !== "") writeText(KEYS.lastTrackedOnPrefix + userId, String(value));
  },
);
