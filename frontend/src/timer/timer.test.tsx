import { act, render } from "@testing-library/react";
import { Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { notificationsSent, signedInStore } from "../../test/tracking";
import { currentlyTrackingState, defaultUserState, userState } from "../state/atoms";
import { MainWindowServices } from "./MainWindowServices";
import { saveTimeWithRetry } from "./saveTime";

// A second at a time, so the page renders between ticks as it does in a window.
async function advance(ms: number) {
  for (let left = ms; left > 0; left -= 1000) await act(() => vi.advanceTimersByTimeAsync(Math.min(1000, left)));
}
const saves = (fake: FakeBridge) =>
  fake.calls.filter((c) => c.command === "save_current_session_time").map((c) => [c.args.seconds, c.args.breakSeconds]);
/** The saves with the day each names. */
const datedSaves = (fake: FakeBridge) =>
  fake.calls
    .filter((c) => c.command === "save_current_session_time")
    .map((c) => [c.args.seconds, c.args.breakSeconds, c.args.date]);

function start(setup: (fake: FakeBridge) => void = () => {}, now = new Date(2026, 5, 1, 10, 0, 0), signedIn = true) {
  vi.useFakeTimers();
  vi.setSystemTime(now);
  const fake = installFakeBridge({ todayTotalSeconds: 100 });
  setup(fake);
  const store = signedInStore();
  if (!signedIn) store.set(userState, defaultUserState);
  render(
    <Provider store={store}>
      <MainWindowServices />
    </Provider>,
  );
  const tracking = () => store.get(currentlyTrackingState);
  const setStatus = (trackingStatus: ReturnType<typeof tracking>["trackingStatus"]) =>
    act(async () => {
      store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus }));
      await Promise.resolve();
    });
  return { fake, store, tracking, setStatus };
}

describe("the day's clock", () => {
  it("loads the program's totals and status, ticks real seconds and saves at each status change", async () => {
    const { fake, tracking, setStatus } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    expect(tracking()).toMatchObject({ totalTrackedSeconds: 100, trackingStatus: "started", isInitialized: true });
    // The totals are read for the day the page counts for, named: the program answers for it, whatever its own zone.
    for (const read of ["get_today_total_time", "get_today_break_time_cmd"])
      expect(fake.calls.find((c) => c.command === read)?.args).toEqual({ date: "2026-06-01" });
    await advance(3000);
    expect(tracking().totalTrackedSeconds).toBe(103);

    // A machine that slept for two minutes did not work them; the second awake after the wake counts.
    vi.setSystemTime(Date.now() + 120_000);
    await advance(1000);
    expect(tracking().totalTrackedSeconds).toBe(104);

    await setStatus("paused");
    expect(saves(fake).at(-1)).toEqual([104, 0]);
    await advance(5000);
    expect(tracking().totalTrackedSeconds).toBe(104);

    await setStatus("break");
    await advance(2000);
    expect(tracking()).toMatchObject({ totalTrackedSeconds: 106, breakSeconds: 2 });
  });

  it("keeps the part-second each status change ends on", async () => {
    const { fake, tracking, setStatus } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    const at = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
    // Six changes 2.6 s apart: 7.8 s of work and 5.2 s on breaks, 2.6 s paused.
    for (const next of ["paused", "started", "break", "started", "break", "started"] as const) {
      await at(2600);
      await setStatus(next);
      if (next === "started") await at(0);
    }
    expect(tracking()).toMatchObject({ totalTrackedSeconds: 100 + 8 + 5, breakSeconds: 5 });
    expect(saves(fake).at(-1)).toEqual([113, 5]);
  });

  it("saves every 30 s while the clock runs and when the window is hidden", async () => {
    const { fake } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    await advance(30_000);
    expect(saves(fake)).toHaveLength(1);
    expect(saves(fake)[0][0]).toBeGreaterThanOrEqual(129);
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    // Sent once the backup before it is answered.
    await advance(10);
    expect(saves(fake)).toHaveLength(2);
  });

  it("saves the seconds since the last save at the window's close request", async () => {
    const { fake } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    await advance(40_000);
    expect(saves(fake)).toHaveLength(1);
    act(() => fake.emitNative("main-close-requested"));
    expect(saves(fake)).toHaveLength(2);
    expect(saves(fake)[1][0]).toBeGreaterThanOrEqual(139);
  });

  it("flushes the old day's total at midnight and goes on from 0", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }), new Date(2026, 5, 1, 23, 59, 50));
    await advance(9000);
    const before = tracking().totalTrackedSeconds;
    expect(before).toBeGreaterThanOrEqual(108);
    await advance(2000);
    const [flush, zero] = datedSaves(fake).slice(-2);
    expect(flush[0]).toBeGreaterThanOrEqual(before);
    expect(flush[2]).toBe("2026-06-01");
    expect(zero).toEqual([0, 0, "2026-06-02"]);
    await advance(3000);
    expect(tracking().totalTrackedSeconds).toBeLessThan(5);
  });

  // The local day moves a day ahead and back, as a change of the system's
  // zone does (Honolulu to Kiritimati, the same clock time a day later, and
  // back; here the wall clock alone moves): the day left is flushed under its
  // own date each time, the day ahead counts from 0, and the day returned to
  // goes on from the total it was left with, so its row keeps every second.
  it("goes back to a day it counted before from that day's total when the day moves ahead and back", async () => {
    const day = 24 * 3600_000;
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10_000);
    const first = tracking().totalTrackedSeconds;
    vi.setSystemTime(Date.now() + day);
    await advance(20_000);
    const ahead = tracking().totalTrackedSeconds;
    vi.setSystemTime(Date.now() - day);
    await advance(10_000);
    const saved = (d: string) =>
      datedSaves(fake)
        .filter(([seconds, , named]) => named === d && Number(seconds) > 0)
        .map(([seconds]) => Number(seconds));
    // The flush of the day left holds its every second, the part-second it ended on rounded.
    const [firstFlush] = saved("2026-06-01");
    expect(firstFlush - first).toBeGreaterThanOrEqual(0);
    expect(firstFlush - first).toBeLessThanOrEqual(1);
    expect(ahead).toBeGreaterThanOrEqual(19);
    expect(Math.max(...saved("2026-06-02")) - ahead).toBeLessThanOrEqual(1);
    expect(Math.min(...saved("2026-06-01"))).toBe(firstFlush);
    expect(tracking().totalTrackedSeconds).toBeGreaterThanOrEqual(firstFlush + 9);
    act(() => fake.emitNative("main-close-requested"));
    expect(datedSaves(fake).at(-1)).toEqual([tracking().totalTrackedSeconds, 0, "2026-06-01"]);
  });

  // However long the new day is so far when the page wakes, the day before's
  // total is flushed under the day before and the new day's saves hold only its own.
  it.each([
    ["08:00, the day before's total shorter than the new day so far", 1000, new Date(2026, 5, 2, 8, 0, 0)],
    ["00:30, the day before's total longer than the new day so far", 30_000, new Date(2026, 5, 2, 0, 30, 0)],
  ])("after a sleep past midnight until %s, each save names the day it was counted for", async (_, total, wake) => {
    const { fake, tracking } = start((f) => {
      f.tracking = { active: true, paused: false };
      f.todayTotalSeconds = total;
    }, new Date(2026, 5, 1, 23, 50, 0));
    await advance(5000);
    const before = tracking().totalTrackedSeconds;
    expect(before).toBeGreaterThan(total);
    const savedBefore = datedSaves(fake).length;
    // Asleep until the wake; the first thing to happen then is the window being hidden.
    vi.setSystemTime(wake);
    vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await advance(40_000);
    const after = datedSaves(fake).slice(savedBefore);
    expect(after.filter(([, , day]) => day === "2026-06-01")).toEqual([[before, 0, "2026-06-01"]]);
    const newDay = after.filter(([, , day]) => day === "2026-06-02");
    expect(newDay).toContainEqual([0, 0, "2026-06-02"]);
    expect(newDay.every(([seconds]) => Number(seconds) < 45)).toBe(true);
    expect(after).toHaveLength(newDay.length + 1);
    expect(tracking().totalTrackedSeconds).toBeLessThan(45);
    expect(newDay.at(-1)?.[0]).toBeGreaterThan(0);
  });

  it("takes the program's totals over while stopped when they differ by more than a second", async () => {
    const { fake, tracking } = start();
    await advance(10);
    fake.todayTotalSeconds = 101;
    await advance(15_000);
    expect(tracking().totalTrackedSeconds).toBe(100);
    fake.todayTotalSeconds = 102;
    await advance(15_000);
    expect(tracking().totalTrackedSeconds).toBe(102);
  });

  it("follows a break the program reports, and its end, as soon as it tells", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    // Started or ended elsewhere (the tray, another page of the program).
    fake.onBreak = true;
    fake.tracking.paused = true;
    act(() => fake.tellStatus());
    await advance(10);
    expect(tracking().trackingStatus).toBe("break");
    fake.onBreak = false;
    act(() => fake.tellStatus());
    await advance(10);
    expect(tracking().trackingStatus).toBe("paused");
  });

  it("stops the clock when the countdown window stops tracking, whatever screen is shown", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(5000);
    const before = tracking().totalTrackedSeconds;
    expect(before).toBeGreaterThan(100);
    // The countdown window stops the program, then tells every window.
    fake.tracking = { active: false, paused: false };
    act(() => fake.emitNative("tracking-stopped"));
    await advance(1000);
    expect(tracking().trackingStatus).toBe("notTracking");
    expect(fake.commandNames()).toContain("stop_tracking_users_activity");
    const saved = saves(fake);
    await advance(35_000);
    expect(tracking().totalTrackedSeconds).toBeLessThanOrEqual(before + 1);
    expect(saves(fake)).toEqual(saved);
    expect(saved.at(-1)?.[0]).toBe(tracking().totalTrackedSeconds);
  });

  it("stops the clock as soon as the program tells it stopped tracking", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(3000);
    fake.tracking = { active: false, paused: false };
    act(() => fake.tellStatus());
    await advance(10);
    expect(tracking().trackingStatus).toBe("notTracking");
    const total = tracking().totalTrackedSeconds;
    await advance(30_000);
    expect(tracking().totalTrackedSeconds).toBe(total);
    expect(saves(fake).at(-1)?.[0]).toBe(total);
  });

  it("asks nothing while the status holds, and finds a change it was not told of within a minute", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    const asks = () => fake.commandNames().filter((c) => c === "get_break_status" || c === "get_tracking_status");
    const before = asks().length;
    await advance(50_000);
    expect(asks()).toHaveLength(before);
    // A word lost while the page reloaded: the minute's check catches up.
    fake.tracking = { active: false, paused: false };
    await advance(12_000);
    expect(tracking().trackingStatus).toBe("notTracking");
  });

  it("checks again when the window is shown again", async () => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    fake.onBreak = true;
    const shown = vi.spyOn(document, "visibilityState", "get").mockReturnValue("visible");
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await advance(10);
    expect(tracking().trackingStatus).toBe("break");
    shown.mockRestore();
  });

  it("writes the stored tracking record when a stored field changes, never for a tick of the clock", async () => {
    const { store, tracking } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const writes = () => setItem.mock.calls.filter(([key]) => key === "currentlyTrackingState").map(([, value]) => value);
    const before = tracking().totalTrackedSeconds;
    await advance(5000);
    expect(tracking().totalTrackedSeconds).toBe(before + 5);
    expect(writes()).toEqual([]);

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, taskName: "Docs" })));
    expect(writes()).toHaveLength(1);
    expect(JSON.parse(writes()[0])).toMatchObject({ taskName: "Docs", lastUpdated: Date.now() });
    await advance(5000);
    expect(writes()).toHaveLength(1);

    // A record removed behind the page's back is written again at the next tick.
    localStorage.removeItem("currentlyTrackingState");
    await advance(1000);
    expect(writes()).toHaveLength(2);
    expect(JSON.parse(localStorage.getItem("currentlyTrackingState")!)).toMatchObject({ taskName: "Docs" });
  });

  it("does nothing without a signed-in user", async () => {
    const { fake } = start(() => {}, undefined, false);
    await advance(60_000);
    expect(fake.calls).toEqual([]);
  });
});

// While the window is hidden nothing reads the clock each second: whatever saves
// the totals, and showing the window again, must still find every second.
describe("the day's clock while the window is hidden", () => {
  const visibility = (state: DocumentVisibilityState) =>
    act(() => {
      vi.spyOn(document, "visibilityState", "get").mockReturnValue(state);
      document.dispatchEvent(new Event("visibilitychange"));
    });
  /** Tracking from 100 s, hidden at a whole second of the wall clock; the total when hidden. */
  async function hiddenWhileTracking(now?: Date) {
    const started = start((f) => (f.tracking = { active: true, paused: false }), now);
    await advance(10);
    await act(() => vi.advanceTimersByTimeAsync(1000 - (Date.now() % 1000)));
    expect(started.tracking().trackingStatus).toBe("started");
    visibility("hidden");
    return { ...started, atHiding: started.tracking().totalTrackedSeconds };
  }

  it("does not change the totals each second, and shows every second at once when shown again", async () => {
    const { store, tracking, atHiding } = await hiddenWhileTracking();
    let changes = 0;
    const stop = store.sub(currentlyTrackingState, () => changes++);
    await advance(600_000);
    stop();
    // Only the backup every 30 s reads the clock.
    expect(changes).toBeLessThanOrEqual(20);

    visibility("visible");
    expect(tracking().totalTrackedSeconds).toBe(atHiding + 600);
    await advance(2000);
    expect(tracking().totalTrackedSeconds).toBe(atHiding + 602);
  });

  it.each([
    ["a close request", (fake: FakeBridge) => fake.emitNative("main-close-requested")],
    ["leaving the page", () => void window.dispatchEvent(new Event("beforeunload"))],
  ])("saves the exact total at %s, between two backups", async (_, happen) => {
    const { fake, atHiding } = await hiddenWhileTracking();
    await advance(45_000);
    const backups = saves(fake).length;
    act(() => happen(fake));
    expect(saves(fake).slice(backups)).toEqual([[atHiding + 45, 0]]);
  });

  it("saves the exact total with each backup", async () => {
    const { fake, tracking } = await hiddenWhileTracking();
    await advance(120_000);
    const backups = saves(fake).map(([seconds]) => Number(seconds));
    expect(backups.length).toBeGreaterThanOrEqual(4);
    // Every backup holds the clock 30 s on from the one before it.
    expect(backups.slice(1).map((seconds, i) => seconds - backups[i])).toEqual(backups.slice(1).map(() => 30));
    expect(tracking().totalTrackedSeconds).toBeGreaterThanOrEqual(backups.at(-1)!);
  });

  // To the clock a suspend (the wall clock jumps, the awake time stands still)
  // and a wall clock set by hand look alike: neither adds or removes a second.
  it.each([
    ["the machine suspended for three hours", 3 * 3_600_000],
    ["the wall clock set forward an hour", 3_600_000],
    ["the wall clock set back an hour", -3_600_000],
  ])("counts only the awake time with %s", async (_, jump) => {
    const { fake, tracking, atHiding } = await hiddenWhileTracking();
    await advance(20_000);
    vi.setSystemTime(Date.now() + jump);
    await advance(15_000);
    act(() => fake.emitNative("main-close-requested"));
    expect(saves(fake).at(-1)).toEqual([atHiding + 35, 0]);
    await advance(10_000);
    visibility("visible");
    expect(tracking().totalTrackedSeconds).toBe(atHiding + 45);
  });

  it("keeps the seconds before midnight with the day before and counts the new day's from midnight", async () => {
    const { fake, tracking, atHiding } = await hiddenWhileTracking(new Date(2026, 5, 1, 23, 59, 0));
    // Hidden at 23:59:01 with the part-second before it not yet counted: the
    // day before ends 59.99 s later, counted rounded; then 61 s of the new day.
    await advance(120_000);
    const all = saves(fake).map(([seconds]) => Number(seconds));
    // The flush holds the day before's every second, and no save more than that.
    expect(all).toContain(atHiding + 60);
    expect(Math.max(...all)).toBe(atHiding + 60);
    // The backup just after midnight runs the rollover: after the flush the new
    // day's count at that moment, then the next backups, none ahead of the wall clock.
    expect(all.slice(all.indexOf(atHiding + 60) + 1)).toEqual([0, 30, 60]);
    visibility("visible");
    expect(tracking().totalTrackedSeconds).toBe(61);
  });
});

/**
 * The program's side of the saves as it runs them: on workers of a pool, so
 * each is answered when the test lets it land, in whatever order. Like the
 * program it skips two zeros, files each other save under the day it names
 * and keeps in its counters the newest day's.
 */
function programPool(fake: FakeBridge) {
  const inFlight: (() => void)[] = [];
  const rows = new Map<string, number>();
  let counters = fake.todayTotalSeconds;
  const pool = {
    rows,
    counters: () => counters,
    /** How many of the next saves to land fail (the store was locked). */
    failing: 0,
    /** Lands every save in flight, and those sent meanwhile, until none is left. */
    async land(order: "newest first" | "oldest first") {
      while (inFlight.length > 0) {
        (order === "newest first" ? inFlight.pop() : inFlight.shift())!();
        await act(() => vi.advanceTimersByTimeAsync(10));
      }
    },
  };
  let countersDay = "";
  fake.on("save_current_session_time", ({ seconds, breakSeconds, date }) => {
    const total = Number(seconds);
    const day = String(date);
    return new Promise((answer, refuse) =>
      inFlight.push(() => {
        if (pool.failing > 0) {
          pool.failing--;
          return refuse(new Error("DB error: database is locked"));
        }
        if (total !== 0 || Number(breakSeconds) !== 0) {
          if (day >= countersDay) [counters, countersDay] = [total, day];
          rows.set(day, total);
        }
        answer(null);
      }),
    );
  });
  return pool;
}

describe("saves reach the program in the order they were made", () => {
  it.each(["newest first", "oldest first"] as const)(
    "after the rollover's flush, a backup and a close-request save, run %s: the program ends on the new day's count",
    async (order) => {
    const { fake, tracking } = start((f) => (f.tracking = { active: true, paused: false }), new Date(2026, 5, 1, 23, 59, 50));
    await advance(10);
    const program = programPool(fake);
    // The flush leaves at 00:00:00.5 and is held until the backup at 00:00:20 and
    // the close request at 00:00:21 have been made.
    await advance(31_000);
    act(() => fake.emitNative("main-close-requested"));
    await program.land(order);

    // The day before's 100 s and 9.99 s counted rounded; the new day's 21 s.
    expect(tracking().totalTrackedSeconds).toBe(21);
    expect(program.rows).toEqual(new Map([["2026-06-01", 110], ["2026-06-02", 21]]));
    expect(program.counters()).toBe(21);
    expect(saves(fake)[0]).toEqual([110, 0]);
    expect(saves(fake).at(-1)).toEqual([21, 0]);
    },
  );

  it("a retry of a failed backup never lands after a save made later", async () => {
    const { fake } = start((f) => (f.tracking = { active: true, paused: false }));
    await advance(10);
    const program = programPool(fake);
    program.failing = 2;
    // The backup at 10:00:30 fails, and its retry 1 s later.
    await advance(30_100);
    await program.land("oldest first");
    await act(() => vi.advanceTimersByTimeAsync(1100));
    await program.land("oldest first");
    // The close request comes before the last retry at 10:00:33.
    await act(() => vi.advanceTimersByTimeAsync(1400));
    act(() => fake.emitNative("main-close-requested"));
    await advance(1000);
    await program.land("oldest first");

    expect(program.rows).toEqual(new Map([["2026-06-01", 132]]));
    expect(program.counters()).toBe(132);
    expect(saves(fake).map(([seconds]) => seconds)).toEqual([130, 130, 130, 132]);
  });
});

describe("saving with retries", () => {
  it("tries three times, 1 s then 2 s apart, then tells the user", async () => {
    vi.useFakeTimers();
    const fake = installFakeBridge().fail("save_current_session_time", "DB error: locked");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const done = saveTimeWithRetry("pause", { totalTrackedSeconds: 50, breakSeconds: 0 });
    await vi.advanceTimersByTimeAsync(999);
    expect(saves(fake)).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2010);
    await done;
    expect(saves(fake)).toHaveLength(3);
    expect(notificationsSent(fake)).toEqual([
      { title: "⚠️ Save Failed", body: "Failed to save tracking time. Your data might be lost if you close the app." },
    ]);

    await saveTimeWithRetry("pause", { totalTrackedSeconds: 0, breakSeconds: 0 });
    expect(saves(fake)).toHaveLength(3);
  });
});
