#!/usr/bin/env python3
"""kill -9 of the real program at random moments while it tracks, syncs and
uploads, in one private home against the stand-in service (which asks for a
screenshot a minute), the program started again after every kill. Each round
signs in (the first) or finds the session restored, starts tracking from the
panel and is killed: during a sync the service takes its time over, just
after a screenshot is queued, during a break (which the next start restores
and the panel then ends), or at any moment. After each kill and restart
the store passes its integrity check and still holds every interval closed
before the kill (only the open one may be lost), every queued file is still
queued or at the service, nothing the program had marked as delivered is
marked undelivered again, and the day's total loses at most the half minute
the page had not saved yet. The program may send an interval or file twice
only when the kill fell between its acceptance and the program's mark: it
was accepted shortly before the kill (or, from a held request, after it) and
is unmarked after it. The service, as a real one must, keeps each interval
id once and counts one sent again as a repeat. At the end a last run is
stopped from the panel and everything reaches the service: no interval and
no file is stored twice there, their repeats are exactly the re-sends of
kills in that gap, and every break arrived once, plus once more for each
such kill.

VELKORIN_KILL_SOAK_ROUNDS sets the number of kills (3 by default; more by
hand, running the script itself, as ctest ends it after ten minutes),
VELKORIN_KILL_SOAK_SEED replays a run's moments (each run prints its seed):

    tools/desktop-session env VELKORIN_KILL_SOAK_ROUNDS=20 tests/e2e/kill_soak_test.py \
        build/src/velkorin build/tools/standin/velkorin-standin frontend/dist

    kill_soak_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import collections, glob, json, os, random, signal, sys, time

from e2e_common import (button, check, open_program, private_home, program_pid, program_processes, require_desktop,
                        sign_in, verdict, wait_for)
from tracking_steps import clock, heard, rows, shows_status, start_tracking, status_tag, take_break

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

ROUNDS = int(os.environ.get("VELKORIN_KILL_SOAK_ROUNDS", "3"))
SEED = int(os.environ.get("VELKORIN_KILL_SOAK_SEED") or random.randrange(2 ** 32))
PROJECT, TASK = "Website Relaunch", "Layout"
LAYOUT = "Hope you have an awesome day ahead!"
# The program marks what the service accepted as soon as the reply is in; an
# upload accepted this long before a kill and unmarked after it was not cut
# short by the kill.
MARK_GAP_MS = 5000
# The logger closes an interval a minute after the one before; with slack for
# a loaded machine, no more than that may be open at a kill.
OPEN_INTERVAL_S = 75
# The page saves the day's total every half minute; with slack, no more of it may go.
UNSAVED_TOTAL_S = 35
KINDS = ("sync", "upload", "break", "any moment")

ALL_INTERVALS = "SELECT id FROM activity_intervals"
# What a bulk upload carries that the program marks as delivered: its key in the upload, its table.
TABLES = {"intervals": "activity_intervals", "breaks": "breaks"}
MARKED = {kind: f"SELECT id FROM {table} WHERE synced_to_server = 1" for kind, table in TABLES.items()}


def ids(home, sql):
    return {r["id"] for r in rows(home, sql)}


def sent_rows(upload, kind):
    """The rows of `kind` an upload carried: for intervals, those the service held anew and those it already held."""
    if kind == "intervals":
        return upload[kind] + [{"id": i} for i in upload["repeated_intervals"]]
    return upload[kind]


def sound_store(home):
    return rows(home, "PRAGMA integrity_check") == [{"integrity_check": "ok"}]


def queued(home):
    """The names of the files the upload queue file holds."""
    found = glob.glob(os.path.join(home, ".local/share/**/upload_queue.json"), recursive=True)
    if not found:
        return set()
    with open(found[0]) as f:
        return {os.path.basename(entry["file_path"]) for entry in json.load(f)}


def arrived_media(standin):
    """Every file upload the stand-in took, in arrival order: (the file's own name, arrival in Unix milliseconds,
    whether the service held that name already)."""
    return [(os.path.basename(name), at, repeat) for name, at, repeat in standin.media()]


def signed_in(driver):
    """The signed-in layout, through the form when the page asks for it, with the profile's screenshots on."""
    wait_for(lambda: driver.shows(LAYOUT) or driver.shows("Welcome Back"), "the page after the start")
    if not driver.shows(LAYOUT):
        print("signing in through the form")
        sign_in(driver)
        wait_for(lambda: driver.shows(LAYOUT), "the signed-in layout")
    wait_for(lambda: driver.invoke("get_settings").get("ok", {}).get("screenshot_frequency") == 1,
             "the profile's screenshot frequency in the program")


def kill(driver):
    """kill -9 of the program the driver started: it and its web processes end, none survives, and the
    dead driver session is closed. Answers the moment of the kill in Unix milliseconds."""
    pid = program_pid(driver)
    family = program_processes.tree(pid)
    print("kill -9:", ", ".join(f"{program_processes.name(p)}[{p}]" for p in family))
    killed_at = time.time() * 1000
    os.kill(pid, signal.SIGKILL)
    wait_for(lambda: not any(program_processes.running(p) for p in family),
             "the program and its web processes to end")
    driver.close()
    return killed_at


class Soak:
    def __init__(self, standin, home):
        self.standin, self.home = standin, home
        self.rng = random.Random(SEED)
        # What the service may hold once more than sent: kills between acceptance and mark.
        self.resent = {kind: collections.Counter() for kind in MARKED}
        self.resent_files = collections.Counter()
        self.judged_arrivals, self.judged_media = 0, 0
        self.files = set()  # every file ever queued
        self.total = 0  # the day's total the panel showed just before the last kill
        self.on_break = False  # the last kill fell in a break

    def until(self, moment):
        time.sleep(max(0.0, moment - time.time()))

    def round(self, driver, number):
        """Tracks until the round's kill; answers the moment tracking started and how long the service holds uploads."""
        kind = KINDS[number] if number < len(KINDS) else self.rng.choice(KINDS)
        start_tracking(driver, PROJECT, TASK)
        started, hold_ms = time.time(), 0
        if kind == "sync":
            # After a closed interval, a sync the service takes its time over: the kill falls
            # before, during or just after the service accepts it.
            self.until(started + self.rng.uniform(62, 90))
            hold_ms = self.rng.randrange(0, 1500)
            self.standin.script_uploads(delay_ms=hold_ms)
            driver.script("window.__VELKORIN__.invoke('force_sync_now').catch(() => {});")
            time.sleep(self.rng.uniform(0, hold_ms / 1000 + 0.3))
        elif kind == "upload":
            # The first screenshot comes a minute in; the kill falls while it is queued and sent.
            wait_for(lambda: heard(driver, "screenshot-captured"), "a screenshot", timeout=90)
            time.sleep(self.rng.uniform(0, 0.8))
        elif kind == "break":
            # A break the kill leaves open: the next start restores it.
            self.until(started + self.rng.uniform(5, 30))
            take_break(driver, "☕ Coffee", "ON COFFEE BREAK")
            time.sleep(self.rng.uniform(0.5, 10))
        else:
            self.until(started + self.rng.uniform(5, 90))
        self.on_break = kind == "break"
        print(f"round {number + 1}: a kill {kind}, {time.time() - started:.1f} s into tracking"
              + (f", uploads held {hold_ms} ms" if kind == "sync" else ""))
        return started, hold_ms

    def kill_and_check(self, driver, started, hold_ms):
        home = self.home
        closed = {i["id"] for i in heard(driver, "activity-logged")}
        captured = {os.path.basename(p) for paths in heard(driver, "screenshot-captured") for p in paths}
        stored, queue = ids(home, ALL_INTERVALS), queued(home)
        marked = {kind: ids(home, sql) for kind, sql in MARKED.items()}
        self.total = clock(driver)
        killed_at = kill(driver)
        time.sleep(hold_ms / 1000 + 1)  # a held upload is accepted by now
        self.standin.script_uploads()

        check(sound_store(home), "the store passes its integrity check after the kill")
        kept = ids(home, ALL_INTERVALS)
        kept_marked = {kind: ids(home, sql) for kind, sql in MARKED.items()}
        check(closed | stored <= kept, "every interval closed before the kill is still stored")
        check(all(marked[kind] <= kept_marked[kind] for kind in MARKED),
              "and every interval and break marked delivered stays marked")
        if killed_at / 1000 - started >= OPEN_INTERVAL_S:
            newest = rows(home, "SELECT MAX(timestamp) AS t FROM activity_intervals")[0]["t"]
            check(newest >= killed_at / 1000 - OPEN_INTERVAL_S, "the kill cost at most the open interval")

        kept_queue, media = queued(home), arrived_media(self.standin)
        self.files |= queue | captured | kept_queue
        check(queue | captured <= kept_queue | {name for name, _, _ in media},
              "every queued or captured file is still queued or at the service")
        for name, at, _ in media[self.judged_media:]:
            if name in kept_queue:
                check(at >= killed_at - MARK_GAP_MS, f"{name}, still queued, reached the service just before the kill")
                self.resent_files[name] += 1
        self.judged_media = len(media)

        arrivals = self.standin.arrivals()
        for at, upload in arrivals[self.judged_arrivals:]:
            for kind in MARKED:
                for row in sent_rows(upload, kind):
                    if row["id"] not in kept_marked[kind]:
                        check(at >= killed_at - MARK_GAP_MS,
                              f"{kind} {row['id']}, unmarked, was accepted just before the kill or after it")
                        self.resent[kind][row["id"]] += 1
        self.judged_arrivals = len(arrivals)
        return kept

    def restart(self, kept):
        driver = open_program(program, self.standin, self.home)
        try:
            signed_in(driver)
            check(sound_store(self.home), "the store passes its integrity check after the restart")
            check(kept <= ids(self.home, ALL_INTERVALS), "the restarted program keeps every stored interval")
            total = driver.invoke("get_today_total_time").get("ok", -1)
            check(total >= self.total - UNSAVED_TOTAL_S,
                  f"the day's total survives the kill ({total} s of the {self.total} s shown before it)")
            if self.on_break:
                shows_status(driver, "ON COFFEE BREAK", "the break the kill left open, restored")
                driver.click(button("End Break"), "End Break")
                wait_for(lambda: status_tag(driver) != "ON COFFEE BREAK", "the break's end")
                open_breaks = "SELECT COUNT(*) AS n FROM breaks WHERE end_time IS NULL"
                check(rows(self.home, open_breaks)[0]["n"] == 0, "the restored break ends as usual")
        except BaseException:
            driver.close()
            raise
        return driver

    def finish(self, driver):
        """A last run stopped from the panel; then every interval and file reaches the service."""
        home = self.home
        start_tracking(driver, PROJECT, TASK)
        time.sleep(3)
        driver.click(button("Stop Tracking"), "Stop Tracking")
        shows_status(driver, "Just now", "the stopped panel")
        unsynced = ("SELECT (SELECT COUNT(*) FROM activity_intervals WHERE synced_to_server = 0)"
                    " + (SELECT COUNT(*) FROM breaks WHERE synced_to_server = 0) AS n")
        wait_for(lambda: rows(home, unsynced)[0]["n"] == 0, "every interval and break delivered after the stop",
                 timeout=90)
        names = lambda: {name for name, _, _ in arrived_media(self.standin)}  # noqa: E731
        wait_for(lambda: self.files <= names() and not queued(home), "every queued file sent", timeout=120)

        arrivals = self.standin.arrivals()
        for kind in MARKED:
            held = collections.Counter(row["id"] for _, upload in arrivals for row in upload[kind])
            stored = ids(home, f"SELECT id FROM {TABLES[kind]}")
            resent = self.resent[kind]
            check(set(held) == stored, f"the service holds all the stored {kind} and no other")
            if kind == "intervals":
                repeats = collections.Counter(i for _, upload in arrivals for i in upload["repeated_intervals"])
                check(all(held[i] == 1 for i in stored), "no interval stored twice at the service")
                check(repeats == resent, f"the intervals it got again are the re-sends of kills between acceptance "
                                         f"and mark ({sum(resent.values())} such)")
            else:
                check(all(held[i] == 1 + resent[i] for i in stored),
                      f"each once, and once more only per kill between its acceptance and its mark "
                      f"({sum(resent.values())} such)")
        media = arrived_media(self.standin)
        files = collections.Counter(name for name, _, repeat in media if not repeat)
        repeats = collections.Counter(name for name, _, repeat in media if repeat)
        check(all(n == 1 for n in files.values()), "no file stored twice at the service")
        check(repeats == self.resent_files, f"the files it got again are the re-sends of kills between arrival and "
                                            f"mark ({sum(self.resent_files.values())} such)")
        print(f"{len(ids(home, ALL_INTERVALS))} intervals, {len(stored)} breaks and {len(files)} files delivered"
              f" over {ROUNDS} kills")


def main():
    print(f"kill soak: {ROUNDS} rounds, seed {SEED} (VELKORIN_KILL_SOAK_SEED={SEED} replays it)")
    with private_home(standin_program, ["--screenshot-minutes", "1"]) as (standin, home):
        soak = Soak(standin, home)

        def body():
            driver = open_program(program, standin, home)
            try:
                wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
                signed_in(driver)
                for number in range(ROUNDS):
                    started, hold_ms = soak.round(driver, number)
                    kept = soak.kill_and_check(driver, started, hold_ms)
                    driver = soak.restart(kept)
                soak.finish(driver)
            finally:
                driver.close()
        return verdict(body, home)


sys.exit(main())
