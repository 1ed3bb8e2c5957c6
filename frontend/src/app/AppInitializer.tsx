import { useSetAtom } from "jotai";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useSyncUserSettings } from "../api/profile";
import { authAtom, userState } from "../state/atoms";
import { loadCachedSettings, restoreSession } from "./restoreSession";

/** Restores the session before anything below it exists. */
export function AppInitializer({ children }: { children: ReactNode }) {
  const setAuth = useSetAtom(authAtom);
  const setUser = useSetAtom(userState);
  const syncUserSettings = useSyncUserSettings();
  const [ready, setReady] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void restoreSession({ setAuth, setUser }).finally(() => setReady(true));
    void loadCachedSettings(syncUserSettings);
  }, [setAuth, setUser, syncUserSettings]);

  if (ready) return <>{children}</>;
  return (
    <div className="flex h-screen w-screen flex-col items-center justify-center gap-3 bg-gradient-to-br from-gray-50 to-gray-200">
      <div className="h-12 w-12 animate-spin rounded-full border-4 border-gray-300 border-t-[hsl(var(--primary))]" />
      <p className="text-lg font-semibold text-gray-800">Initializing Velkorin...</p>
      <p className="text-sm text-gray-500">Setting up your workspace</p>
    </div>
  );
}
