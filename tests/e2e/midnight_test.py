#!/usr/bin/env python3
"""A real local midnight while tracking, in the real program driven by WebKitWebDriver against the
stand-in service. The process zone (TZ) is the zone whose midnight comes soonest after the start, so
the midnight falls inside the test: sign in through the form, pick a task and start from the panel a
minute before it, work across it, then pause, resume, take a 30-second break and stop just after it.
The day before holds what was tracked before midnight and the new day the rest, each within 2 s, in the
store's daily totals and in its intervals (no interval spans midnight).

Zones of the zone database reach their midnight every 15 to 60 minutes, so the test waits before it
starts the program until the next one is near; when that is more than VELKORIN_MIDNIGHT_WAIT seconds
away (900 by default) it is skipped.

    midnight_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import datetime, os, sys, time, zoneinfo

from e2e_common import button, check, drive, program_status, require_desktop, skip, wait_for
from tracking_steps import (break_runs_out, interval_end, pick_task, rows, screenshot, shows_status,
                            sign_in_offering_breaks, take_break, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
BREAK = {"name": "Stretch", "breakLength": 0.5}
# From the program's start to midnight: the sign-in, the task and the start, then a minute of work.
LEAD = 100
TOLERANCE = 2
UTC = datetime.timezone.utc


def soonest_midnight(after):
    """The zone whose next local midnight comes soonest after the Unix time `after`, and that moment."""
    best = None
    for name in zoneinfo.available_timezones():
        if name.startswith(("posix/", "right/")) or name in ("localtime", "Factory"):
            continue
        zone = zoneinfo.ZoneInfo(name)
        local = datetime.datetime.fromtimestamp(after, zone)
        midnight = datetime.datetime(local.year, local.month, local.day, tzinfo=zone) + datetime.timedelta(days=1)
        at = midnight.astimezone(UTC).timestamp()
        if best is None or at < best[1]:
            best = (name, at)
    return best


ZONE, MIDNIGHT = soonest_midnight(time.time() + LEAD)
waiting = MIDNIGHT - LEAD - time.time()
if waiting > float(os.environ.get("VELKORIN_MIDNIGHT_WAIT", "900")):
    skip(f"no zone's midnight comes within the wait allowed ({ZONE} in {waiting:.0f} s)")
print(f"zone {ZONE}: midnight at {datetime.datetime.fromtimestamp(MIDNIGHT, UTC):%H:%M:%S} UTC; "
      f"starting in {max(0.0, waiting):.0f} s")
time.sleep(max(0.0, waiting))
DAY_BEFORE = datetime.datetime.fromtimestamp(MIDNIGHT - 1, zoneinfo.ZoneInfo(ZONE)).date().isoformat()
NEW_DAY = datetime.datetime.fromtimestamp(MIDNIGHT, zoneinfo.ZoneInfo(ZONE)).date().isoformat()


def work_until(moment):
    """A key a second until the wall clock reaches `moment`."""
    while time.time() < moment:
        xdotool("key", "shift")
        time.sleep(max(0.0, min(1.0, moment - time.time())))


def press(driver, label, shown):
    """Clicks the panel's `label` button; answers the wall-clock moments just before the click and when the
    panel shows `shown`: the program made the change between them."""
    before = time.time()
    driver.click(button(label), label)
    shows_status(driver, shown, f"the panel showing {shown}")
    return before, time.time()


def within(value, low, high, what):
    check(low - TOLERANCE <= value <= high + TOLERANCE, f"{what} ({value} s, {low:.1f}-{high:.1f} s tracked)")


def run(driver, standin, home):
    sign_in_offering_breaks(driver, standin, [BREAK])
    pick_task(driver, PROJECT, TASK)
    started = press(driver, "Start Tracking", "TRACKING STARTED")
    check(started[1] < MIDNIGHT - 20, f"tracking starts before midnight ({MIDNIGHT - started[1]:.0f} s before)")
    work_until(MIDNIGHT + 15)
    paused = press(driver, "Pause Tracking", "TRACKING PAUSED")
    time.sleep(10)
    resumed = press(driver, "Resume Tracking", "TRACKING STARTED")
    work_until(resumed[1] + 10)
    before_break = time.time()
    take_break(driver, BREAK["name"], f"ON {BREAK['name'].upper()} BREAK")
    on_break_from = before_break, time.time()
    break_ended = break_runs_out(driver, "the break running out", timeout=BREAK["breakLength"] * 60 + 30)
    # break_runs_out looks on the monotonic clock: its moments as wall-clock ones.
    shift = time.time() - time.monotonic()
    break_ended = break_ended[0] + shift, break_ended[1] + shift
    shows_status(driver, "TRACKING STARTED", "the panel tracking again")
    work_until(time.time() + 5)
    stopped = press(driver, "Stop Tracking", "Just now")
    check(program_status(driver) == "stopped", "the program stops")

    # What each day holds, from the moments each change is known to lie between.
    before = (MIDNIGHT - started[1], MIDNIGHT - started[0])
    new_total = (stopped[0] - MIDNIGHT - (resumed[1] - paused[0]), stopped[1] - MIDNIGHT - (resumed[0] - paused[1]))
    new_break = (break_ended[0] - on_break_from[1], break_ended[1] - on_break_from[0])
    new_work = (new_total[0] - new_break[1], new_total[1] - new_break[0])
    print(f"before midnight {before[0]:.1f}-{before[1]:.1f} s; after it {new_total[0]:.1f}-{new_total[1]:.1f} s "
          f"of which {new_break[0]:.1f}-{new_break[1]:.1f} s on the break")

    def days():
        found = {r["date"]: r for r in rows(home, "SELECT date, total_seconds, break_seconds FROM daily_time_totals")}
        return found if NEW_DAY in found and found[NEW_DAY]["total_seconds"] >= new_total[0] - TOLERANCE else None
    found = wait_for(days, "the new day's totals saved")
    print(f"daily totals: {found}")
    check(set(found) == {DAY_BEFORE, NEW_DAY}, f"one row for each day ({sorted(found)})")
    within(found[DAY_BEFORE]["total_seconds"], *before, f"the day before ({DAY_BEFORE}) holds what came before midnight")
    check(found[DAY_BEFORE]["break_seconds"] == 0, "the day before has no break")
    within(found[NEW_DAY]["total_seconds"], *new_total, f"the new day ({NEW_DAY}) holds the rest")
    within(found[NEW_DAY]["break_seconds"], *new_break, "the new day holds the break")

    intervals = rows(home, "SELECT timestamp, interval_duration, notes FROM activity_intervals")
    print(f"stored intervals: {[(i['timestamp'], i['interval_duration'], i['notes']) for i in intervals]}")
    ends = [interval_end(i) for i in intervals]
    check(not any(end - i["interval_duration"] < MIDNIGHT - 1 and end > MIDNIGHT + 1 for i, end in zip(intervals, ends)),
          "no interval spans midnight")
    stored_before = sum(i["interval_duration"] for i, end in zip(intervals, ends) if end <= MIDNIGHT + 1)
    stored_after = sum(i["interval_duration"] for i, end in zip(intervals, ends) if end > MIDNIGHT + 1)
    within(stored_before, *before, "the intervals before midnight hold the day before's work")
    within(stored_after, *new_work, "the intervals after midnight hold the new day's work")
    screenshot("midnight-end")


sys.exit(drive(program, standin_program, run, env={"TZ": ZONE}))
