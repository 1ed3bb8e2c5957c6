import { useSetAtom } from "jotai";
import { useCallback, useEffect, useState } from "react";
import { toast } from "../notify/toast";
import { logRequestError } from "../api/apiClient";
import { getMe, updateMe } from "../api/profile";
import { userState } from "../state/atoms";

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

/** The profile as last loaded or saved, for the settings screen (loaded again for another user). */
export function useProfile(userId: string) {
  const [loaded, setLoaded] = useState<ProfileFields>(EMPTY);
  const [preferences, setPreferences] = useState<Preferences>(DEFAULT_PREFERENCES);
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const setUser = useSetAtom(userState);

  useEffect(() => {
    let alive = true;
    getMe().then(
      ({ data }) => {
        if (!alive) return;
        setLoaded({ name: text(data.employeeName), email: text(data.employeeEmail), timezone: text(data.timezone) });
        setPreferences({
          weeklyOff: Array.isArray(data.weeklyOff) ? data.weeklyOff.map(String) : [],
          blurScreenshot: Boolean(data.blurScreenshot),
          deleteScreenshots: Boolean(data.deleteScreenshots),
          editTimeAccess: Boolean(data.editTimeAccess),
          callTimeoutDisplay: data.callTimeoutDisplay ?? 0,
          approveManualTime: text(data.approveManualTime),
        });
        setLoading(false);
      },
      () => alive && setLoading(false),
    );
    return () => {
      alive = false;
    };
  }, [userId]);

  /** Saves the name and zone; true once the service took them. */
  const save = useCallback(async (name: string, timezone: string): Promise<boolean> => {
    setSaving(true);
    try {
      await updateMe({ employeeName: name, timezone });
      setLoaded((prev) => ({ ...prev, name, timezone }));
      // Every screen reads the user's zone from here: the new one applies at once.
      setUser((user) => ({ ...user, userTimezone: timezone }));
      return true;
    } catch (error) {
      // Status and path only: the whole error carries the request's headers, the token among them.
      logRequestError("Failed to save the profile", error);
      toast.error("Your profile could not be saved. Please try again.");
      return false;
    } finally {
      setSaving(false);
    }
  }, [setUser]);

  return { loaded, preferences, loading, saving, save };
}
