#!/usr/bin/env python3
"""Tracked time is the time worked, in the real program driven by WebKitWebDriver against the
stand-in service: sign in through the form, pick a task and start from the panel; work with input,
pause from the panel and type for 70 s while paused, resume, work, take a 30-second break and go to
the settings screen while it runs out there, come back, work past the logger's first minute and
stop from the panel. The stored intervals and the day's total (less its break time) both add up to
the time tracked neither paused nor on the break (each change known to lie between the moment it
was asked for and the moment it was seen), within 2 s, no key typed while paused is counted,
and no interval covers the break or reaches past the stop. With VELKORIN_E2E_SCREENSHOTS set to a folder, the display at the end is saved there as a
PNG.

    pause_break_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import sys, time

from e2e_common import button, check, drive, program_status, require_desktop, wait_for
from tracking_steps import (break_runs_out, heard, interval_end, interval_start, listen, on_break, pick_task, rows,
                            screenshot, shows_status, sign_in_offering_breaks, take_break, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
# The organisation's only break, short enough to run out within the test (its length is in minutes).
BREAK = {"name": "Stretch", "breakLength": 0.5}
PAUSED_FOR = 70
TOLERANCE = 2


def work(seconds):
    """A key a second for `seconds`; answers the number of keys typed."""
    typed = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        xdotool("key", "shift")
        typed += 1
        time.sleep(max(0.0, min(1.0, end - time.monotonic())))
    return typed


def press(driver, label, shown):
    """Clicks the panel's `label` button; answers the moments just before the click and when the panel
    shows `shown`: the program made the change between them."""
    before = time.monotonic()
    driver.click(button(label), label)
    shows_status(driver, shown, f"the panel showing {shown}")
    return before, time.monotonic()


def tracked_between(*periods):
    """The shortest and the longest the periods can have lasted, each from one change to another, given
    as the moments between which the change was made."""
    return (sum(end[0] - start[1] for start, end in periods), sum(end[1] - start[0] for start, end in periods))


def run(driver, standin, home):
    sign_in_offering_breaks(driver, standin, [BREAK])
    pick_task(driver, PROJECT, TASK)
    listen(driver)

    started = press(driver, "Start Tracking", "TRACKING STARTED")
    # Keys count from the moment the input hooks are in: the program says when, a moment after the start.
    wait_for(lambda: heard(driver, "tracking-hooks-ready"), "the input hooks")
    typed = work(30)
    paused = press(driver, "Pause Tracking", "TRACKING PAUSED")
    check(program_status(driver) == "paused", "the program is paused")
    typed_while_paused = work(PAUSED_FOR)
    resumed = press(driver, "Resume Tracking", "TRACKING STARTED")
    check(program_status(driver) == "active", "the program tracks again")
    typed += work(20)

    before_break = time.monotonic()
    take_break(driver, BREAK["name"], f"ON {BREAK['name'].upper()} BREAK")
    on_break_from = before_break, time.monotonic()
    check(on_break(driver) is True, "the program is on the break")
    driver.click("//a[@href='/settings']", "the Settings entry")
    wait_for(lambda: driver.find("//button[@type='submit'][contains(., 'Save Changes')]"), "the settings screen")
    # The break runs out while another screen is shown (the main window's services end it there).
    break_ended = break_runs_out(driver, "the break running out on the settings screen",
                                 timeout=BREAK["breakLength"] * 60 + 30)
    check(program_status(driver) == "active", "tracking resumes after the break")
    driver.click("//a[@href='/']", "the Tracking entry")
    shows_status(driver, "TRACKING STARTED", "the panel tracking again")
    typed += work(15)
    stopped = press(driver, "Stop Tracking", "Just now")
    check(program_status(driver) == "stopped", "the program stops")

    # Each change is known to lie between a moment before it was asked for and the moment it was seen:
    # on a busy machine the panel shows a change seconds after the program made it.
    shortest, longest = tracked_between((started, paused), (resumed, on_break_from), (break_ended, stopped))
    tracked = f"{shortest:.1f}-{longest:.1f} s tracked"
    print(f"{tracked}; paused {resumed[0] - paused[1]:.1f}-{resumed[1] - paused[0]:.1f} s; "
          f"on the break {break_ended[0] - on_break_from[1]:.1f}-{break_ended[1] - on_break_from[0]:.1f} s")
    intervals = rows(home, "SELECT timestamp, interval_duration, keystrokes, notes FROM activity_intervals")
    stored = sum(i["interval_duration"] for i in intervals)
    print(f"stored intervals: {[(i['interval_duration'], i['keystrokes'], i['notes']) for i in intervals]}")
    check(shortest - TOLERANCE <= stored <= longest + TOLERANCE,
          f"the intervals add up to the time tracked ({stored} s stored, {tracked})")
    counted = sum(i["keystrokes"] for i in intervals)
    check(counted == typed, f"every key typed while tracking is counted and none of the {typed_while_paused} "
                            f"typed while paused ({counted} counted, {typed} typed while tracking)")

    def day_work():
        total = driver.invoke("get_today_total_time").get("ok")
        breaks = driver.invoke("get_today_break_time_cmd").get("ok")
        return total - breaks if isinstance(total, int) and isinstance(breaks, int) else None
    worked = wait_for(lambda: day_work() if day_work() and day_work() > 0 else None, "the day's total")
    check(shortest - TOLERANCE <= worked <= longest + TOLERANCE,
          f"the day's total less its breaks is the time tracked ({worked} s, {tracked})")
    sessions = rows(home, "SELECT end_time FROM session_summaries WHERE end_time IS NOT NULL")
    check(len(sessions) == 1, "the session is ended")
    breaks = rows(home, "SELECT start_time, end_time, duration_seconds FROM breaks")
    check(len(breaks) == 1 and breaks[0]["end_time"] is not None, "the break row is closed")
    # Dated when its work was done: the work before the break ends where it began, the work after it
    # runs from its end (to the second that whole tracked seconds round to).
    spans = [(interval_start(i), interval_end(i)) for i in intervals]
    print(f"stored spans: {spans}; the break {breaks[0]['start_time']}-{breaks[0]['end_time']}")
    check(all(end <= breaks[0]["start_time"] or start >= breaks[0]["end_time"] - 1 for start, end in spans),
          "no interval covers the break")
    check(max(end for _, end in spans) <= sessions[0]["end_time"] + 1, "no interval reaches past the stop")
    screenshot("pause-break-end")


sys.exit(drive(program, standin_program, run))
