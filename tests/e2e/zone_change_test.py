#!/usr/bin/env python3
"""The system's zone changed under a tracking program, TZ unset, as on a laptop that travels: the test runs in
a private mount namespace whose /etc is an overlay, so /etc/localtime is replaced there only. Tracking starts
in Pacific/Honolulu; the zone then moves to Pacific/Kiritimati, a day ahead at the same clock time (at any
hour), and back. The page and the program each take the new day, no save is refused, and after the stop the
day's rows hold what the intervals hold, and the panel what today's row holds, within a second.

    zone_change_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import datetime, os, shutil, subprocess, sys, tempfile, time, zoneinfo

# The test runs again in a mount namespace of its own, where what it mounts goes when its last process ends;
# the folder its layers are mounted on is removed after it.
PRIVATE = "VELKORIN_PRIVATE_ETC"
if not os.environ.get(PRIVATE):
    if os.geteuid() != 0 or not shutil.which("unshare"):
        print("skipped: needs root and unshare for a private /etc")
        sys.exit(77)
    layers = tempfile.mkdtemp(prefix="velkorin-etc-")
    try:
        code = subprocess.call(["unshare", "--mount", "--propagation", "private", sys.executable, *sys.argv],
                               env=dict(os.environ, **{PRIVATE: layers}))
    finally:
        os.rmdir(layers)
    sys.exit(code)

from e2e_common import button, check, drive, program_log, require_desktop, sign_in, wait_for
from tracking_steps import clock, pick_task, rows, shows_status, xdotool

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
HOME_ZONE, AWAY_ZONE = "Pacific/Honolulu", "Pacific/Kiritimati"  # UTC-10 and UTC+14: 24 h apart
ZONES = "/usr/share/zoneinfo"
TOLERANCE = 1


def private_etc():
    """/etc as an overlay whose layers are a tmpfs, both mounted in this namespace only: what is written there
    stays in it and goes with it."""
    layers = os.environ[PRIVATE]
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", layers], check=True)
    os.makedirs(os.path.join(layers, "upper"))
    os.makedirs(os.path.join(layers, "work"))
    subprocess.run(["mount", "-t", "overlay", "overlay", "-o",
                    f"lowerdir=/etc,upperdir={layers}/upper,workdir={layers}/work", "/etc"], check=True)


def set_system_zone(zone):
    """Replaces /etc/localtime in one step, as a system's settings do."""
    os.symlink(os.path.join(ZONES, zone), "/etc/localtime.new")
    os.replace("/etc/localtime.new", "/etc/localtime")


def day_in(zone):
    return datetime.datetime.now(zoneinfo.ZoneInfo(zone)).date().isoformat()


def page_day(driver):
    return driver.script("const d = new Date(), p = n => String(n).padStart(2, '0');"
                         "return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;")


def work(seconds):
    """A key a second for `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        xdotool("key", "shift")
        time.sleep(1)


def log_text(home):
    with open(program_log(home), errors="replace") as log:
        return log.read()


def move_to(driver, home, zone, before):
    """Sets the system's zone and waits until the page and the program both count for its day."""
    set_system_zone(zone)
    day = day_in(zone)
    wait_for(lambda: page_day(driver) == day or None, f"the page's day to become {day} ({zone})")
    wait_for(lambda: f"changed from {before} to {zone}" in log_text(home) or None, f"the program to follow {zone}")
    return day


def run(driver, standin, home):
    first_day = day_in(HOME_ZONE)
    check(page_day(driver) == first_day, f"the page starts in {HOME_ZONE} ({page_day(driver)}, there {first_day})")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    pick_task(driver, PROJECT, TASK)
    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")
    work(20)
    away_day = move_to(driver, home, AWAY_ZONE, HOME_ZONE)
    check(away_day != first_day, f"{AWAY_ZONE} counts for another day ({away_day})")
    work(20)
    move_to(driver, home, HOME_ZONE, AWAY_ZONE)
    work(20)
    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")

    def stored():
        return rows(home, "SELECT IFNULL(SUM(interval_duration), 0) AS s FROM activity_intervals")[0]["s"]

    def day_rows():
        return {r["date"]: r["total_seconds"] for r in rows(home, "SELECT date, total_seconds FROM daily_time_totals")}
    # The stop's save lands after the panel shows it; the checks below say what differs if it never agrees.
    try:
        wait_for(lambda: abs(sum(day_rows().values()) - stored()) <= TOLERANCE or None,
                 "the days' rows to hold what the intervals hold", timeout=30)
    except TimeoutError:
        pass
    days = day_rows()
    print(f"daily rows {days}, intervals {stored()} s, the panel {clock(driver)} s")
    check(set(days) == {first_day, away_day}, f"a row for each day counted ({sorted(days)})")
    check(abs(sum(days.values()) - stored()) <= TOLERANCE,
          f"the days' rows ({sum(days.values())} s) hold what the intervals hold ({stored()} s)")
    check(days[away_day] >= 20 - TOLERANCE * 2, f"the day ahead holds the time tracked in it ({days[away_day]} s)")
    check(abs(clock(driver) - days[first_day]) <= TOLERANCE,
          f"the panel ({clock(driver)} s) shows today's row ({days[first_day]} s)")
    check("Refused daily time" not in log_text(home), "no save was refused")


private_etc()
os.environ.pop("TZ", None)
set_system_zone(HOME_ZONE)
sys.exit(drive(program, standin_program, run))
