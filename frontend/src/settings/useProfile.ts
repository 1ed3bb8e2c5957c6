import { useSetAtom } from "jotai";
import { useCallback, useState } from "react";
import { toast } from "../notify/toast";
import { logRequestError } from "../api/apiClient";
import { getMe, updateMe } from "../api/profile";
import { userState } from "../state/atoms";
import { useLoad } from "../ui/useLoad";
import { authDataSchema } from "../state/records";
import { KEYS, readJson, writeText } from "../state/storage";

/** The saved zone in the stored sign-in record too, which a restored session starts from. */
function rememberZone(timezone: string): void {
  const stored = readJson(KEYS.authData, authDataSchema);
  if (stored) writeText(KEYS.authData, JSON.stringify({ ...stored, userTimezone: timezone }));
}

export interface ProfileFields {
  name: string;
  email: string;
  timezone: string;
}

export interface Preferences {
  weeklyOff: string[];
  blurScreenshot: boolean;
  deleteScreenshots: boolean;
  editTimeAccess: boolean;
  callTimeoutDisplay: unknown;
  approveManualTime: string;
}

const EMPTY: ProfileFields = { name: "", email: "", timezone: "" };
export const DEFAULT_PREFERENCES: Preferences = {
  weeklyOff: [],
  blurScreenshot: false,
  deleteScreenshots: false,
  editTimeAccess: false,
  callTimeoutDisplay: 0,
  approveManualTime: "",
};

const text = (value: unknown) => (typeof value === "string" ? value : "");

function profileOf(data: Record<string, unknown>): { fields: ProfileFields; preferences: Preferences } {
  return {
    fields: { name: text(data.employeeName), email: text(data.employeeEmail), timezone: text(data.timezone) },
    preferences: {
      weeklyOff: Array.isArray(data.weeklyOff) ? data.weeklyOff.map(String) : [],
      blurScreenshot: Boolean(data.blurScreenshot),
      deleteScreenshots: Boolean(data.deleteScreenshots),
      editTimeAccess: Boolean(data.editTimeAccess),
      callTimeoutDisplay: data.callTimeoutDisplay ?? 0,
      approveManualTime: text(data.approveManualTime),
    },
  };
}

/** The profile as last loaded or saved, for the settings screen (loaded again for another user). */
export function useProfile(userId: string) {
  // getMe logs its own failures.
  const load = useCallback(() => getMe().then(({ data }) => ({ userId, ...profileOf(data) })), [userId]);
  const me = useLoad(load);
  const [saved, setSaved] = useState<{ userId: string; fields: ProfileFields } | null>(null);
  const [saving, setSaving] = useState(false);
  const setUser = useSetAtom(userState);
  const loaded = (saved?.userId === userId ? saved.fields : null) ?? me.data?.fields ?? EMPTY;
  const preferences = me.data?.preferences ?? DEFAULT_PREFERENCES;
  const loading = me.loading;

  /** Saves the name and zone; true once the service took them. */
  const save = useCallback(async (name: string, timezone: string): Promise<boolean> => {
    setSaving(true);
    try {
      await updateMe({ employeeName: name, timezone });
      setSaved({ userId, fields: { ...loaded, name, timezone } });
      // Every screen reads the user's zone from here: the new one applies at once.
      setUser((user) => ({ ...user, userTimezone: timezone }));
      rememberZone(timezone);
      toast.success("Your profile was saved.");
      return true;
    } catch (error) {
      // Status and path only: the whole error carries the request's headers, the token among them.
      logRequestError("Failed to save the profile", error);
      toast.error("Your profile could not be saved. Please try again.");
      return false;
    } finally {
      setSaving(false);
    }
  }, [setUser, userId, loaded]);

  return { loaded, preferences, loading, failed: me.failed, reload: me.reload, saving, save };
}
