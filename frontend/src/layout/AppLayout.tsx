import { atom, useAtomValue, useSetAtom, useStore } from "jotai";
import { selectAtom } from "jotai/utils";
import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from "lucide-react";
import { useCallback, useEffect, useEffectEvent, useState } from "react";
import { Link, Outlet, useLocation } from "react-router-dom";
import { z } from "../zod";
import { errorText, invoke } from "../bridge/bridge";
import {
  activeTaskState,
  authAtom,
  currentlyTrackingState,
  defaultTrackingState,
  defaultUserState,
  timezoneAtom,
  userState,
  workedSeconds,
} from "../state/atoms";
import { reseedUser } from "../state/records";
import { useShownAtomValue } from "../state/useShownAtomValue";
import { KEYS, readJson, writeText } from "../state/storage";
import { settledTracking } from "../timer/settle";
import { LazyToaster } from "../notify/LazyToaster";
import { StatusAnnouncer } from "../tracking/StatusAnnouncer";
import { AvatarMenu } from "./AvatarMenu";
import { ConnectionLostDialog } from "./ConnectionLostDialog";
import { wallTimeIn } from "../time/zonedTime";
import { savedZone } from "../zones/savedZone";
import { dayProgress, greeting, headerTitle } from "./header";
import { logout } from "./logout";
import { NAV_ITEMS, offlineNote, unavailableReason } from "./navItems";
import { ProgressIndicator } from "./ProgressIndicator";
import { StorageNotice } from "./StorageNotice";
import { useNetworkStatus } from "./useNetworkStatus";
import type { LayoutContext } from "./layoutContext";

// What the header takes from the running clock: the ring moves a step at a
// time, and the hour in the user's saved zone, read at each tick, turns the
// greeting as it did when the layout rendered every second. The layout now
// renders again only when one of them changes, and not at all while the
// window is hidden. The zone is read without the zone table, which the
// tracking screen does not load: a table row is known by the one last chosen.
const headerClockAtom = selectAtom(
  atom((get) => ({ tracking: get(currentlyTrackingState), saved: get(userState).userTimezone, chosen: get(timezoneAtom) })),
  ({ tracking, saved, chosen }) => ({
    ...dayProgress(workedSeconds(tracking), tracking.dailyTargetSeconds),
    goalKnown: tracking.dailyTargetSeconds > 0,
    hour: wallTimeIn(Date.now(), savedZone(saved, (id) => (chosen?.id === id ? chosen.zone : undefined))).hour,
  }),
  (a, b) => a.value === b.value && a.variant === b.variant && a.hour === b.hour && a.goalKnown === b.goalKnown,
);

const OFFLINE_NOTE_ID = "offline-note";

function useSidebarState(): [boolean, (expanded: boolean) => void] {
  const [expanded, setExpanded] = useState(() => {
    return readJson(KEYS.sidebarState, z.boolean()) ?? true;
  });
  const set = useCallback((value: boolean) => {
    setExpanded(value);
    writeText(KEYS.sidebarState, JSON.stringify(value));
  }, []);
  return [expanded, set];
}

/** Keeps the program's signed-in user in step with the page's. */
function useReseed() {
  const user = useAtomValue(userState);
  const handOver = useEffectEvent(() => {
    invoke("set_login_status", { value: true, user: reseedUser(user) }).then(
      () => console.log("✅ Signed-in user handed to the program"),
      (error) => console.error("❌ set_login_status (reseed) failed:", errorText(error)),
    );
  });
  useEffect(() => {
    if (user.userId === "" || user.userId === null || user.userId === undefined) return;
    // Only a change of user needs a new hand-over, not every change of the record.
    handOver();
  }, [user.userId]);
}

function useLogout() {
  const setAuth = useSetAtom(authAtom);
  const setUser = useSetAtom(userState);
  const setTimezone = useSetAtom(timezoneAtom);
  const setActiveTask = useSetAtom(activeTaskState);
  const setTracking = useSetAtom(currentlyTrackingState);
  const store = useStore();
  return useCallback(
    () =>
      logout(
        () => {
          setAuth({ isAuthenticated: false, loading: true });
          setUser(defaultUserState);
          setTimezone(null);
          setActiveTask(null);
          setTracking(defaultTrackingState());
        },
        () => settledTracking(store),
      ),
    [setAuth, setUser, setTimezone, setActiveTask, setTracking, store],
  );
}

export function AppLayout() {
  const { pathname } = useLocation();
  const user = useAtomValue(userState);
  const progress = useShownAtomValue(headerClockAtom);
  const network = useNetworkStatus();
  const [expanded, setExpanded] = useSidebarState();
  const handleLogout = useLogout();
  useReseed();

  const userName = user.userName || "User";

  return (
    <div className="flex h-screen overflow-hidden bg-background">
      <aside
        className="flex shrink-0 flex-col border-r transition-[width] duration-300"
        style={{ width: expanded ? 240 : 64 }}
        data-expanded={expanded}
      >
        <div className={`flex p-3 ${expanded ? "justify-end" : "justify-center"}`}>
          <button
            type="button"
            aria-label={expanded ? "Collapse sidebar" : "Expand sidebar"}
            onClick={() => setExpanded(!expanded)}
            className="rounded p-1 hover:bg-accent"
          >
            {expanded ? <ChevronLeft className="h-5 w-5" /> : <ChevronRight className="h-5 w-5" />}
          </button>
        </div>
        <nav className="flex flex-1 flex-col gap-1 px-2">
          {NAV_ITEMS.map((item) => {
            const active = pathname === item.link;
            const unavailable = unavailableReason(item, network.isOnline);
            const blocked = unavailable !== null;
            const Icon = item.icon;
            return (
              <Link
                key={item.link}
                to={item.link}
                title={unavailable ?? (expanded ? undefined : item.name)}
                aria-disabled={blocked}
                aria-current={active ? "page" : undefined}
                // Still reached with Tab while offline: the note says why it leads nowhere now.
                aria-describedby={blocked && !network.isOnline ? OFFLINE_NOTE_ID : undefined}
                onClick={(event) => blocked && event.preventDefault()}
                className={`flex items-center gap-3 rounded-md px-3 py-2 text-sm ${expanded ? "" : "justify-center"} ${
                  active ? "bg-blue-100 text-gray-900" : "text-gray-600 hover:bg-accent"
                } ${blocked ? "cursor-not-allowed opacity-20" : ""}`}
              >
                <Icon className="h-5 w-5 shrink-0" aria-hidden />
                {expanded && <span>{item.name}</span>}
              </Link>
            );
          })}
        </nav>
        <button
          type="button"
          onClick={() => setExpanded(!expanded)}
          className={`m-2 flex items-center gap-2 rounded-md px-3 py-2 text-sm text-gray-600 hover:bg-accent ${expanded ? "" : "justify-center"}`}
        >
          {expanded ? (
            <>
              <ChevronsLeft className="h-5 w-5" aria-hidden /> Collapse
            </>
          ) : (
            <ChevronsRight className="h-5 w-5" aria-label="Expand" />
          )}
        </button>
      </aside>

      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex items-center justify-between border-b px-6 py-3">
          <div>
            {pathname === "/" ? (
              <h1 className="text-lg">
                {greeting(progress.hour)} <strong>
                  <bdi>{userName}</bdi>
                </strong>
                <br />
                <span className="text-sm text-muted-foreground">Hope you have an awesome day ahead!</span>
              </h1>
            ) : (
              <h1 className="text-lg font-semibold">{headerTitle(pathname)}</h1>
            )}
          </div>
          <div className="flex items-center gap-4">
            {/* No share of a goal before the goal is known. */}
            {progress.goalKnown && <ProgressIndicator value={progress.value} variant={progress.variant} label="Completed" />}
            <AvatarMenu
              userName={userName}
              isOnline={network.isOnline}
              isChecking={network.isChecking}
              onRefresh={() => void network.forceCheck()}
              onLogout={() => void handleLogout()}
            />
          </div>
        </header>
        <StorageNotice />
        {/* Focusable by code: a dialog that closes with its opener gone gives the focus to the screen. */}
        <main tabIndex={-1} className="scrollbar-hidden flex-1 overflow-y-auto outline-none">
          {!network.isOnline && (
            <p id={OFFLINE_NOTE_ID} className="border-b bg-amber-50 px-6 py-2 text-sm text-amber-900">
              {offlineNote()}
            </p>
          )}
          <Outlet context={{ isOnline: network.isOnline } satisfies LayoutContext} />
        </main>
      </div>

      <ConnectionLostDialog
        isOnline={network.isOnline}
        isChecking={network.isChecking}
        onRetry={() => void network.forceCheck()}
      />
      <StatusAnnouncer />
      <LazyToaster position="bottom-right" duration={4000} richColors />
    </div>
  );
}
