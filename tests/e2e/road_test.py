#!/usr/bin/env python3
"""A working stretch in the real program, the way a person has one, driven by
WebKitWebDriver against the stand-in service (which asks for a screenshot a
minute): sign in through the form, pick a task on the tracking screen, start
before the profile's settings reach the program (they arrive while it runs),
type and move the pointer on the X display through two of the logger's
minutes, take a coffee break and end it from the panel, stop. By then a
screenshot was taken and uploaded; the sync that follows the stop leaves the
service holding every stored interval once, the break, and a session summary
whose totals are those of the intervals it came with. With
VELKORIN_E2E_SCREENSHOTS set to a folder, the display at the end is saved
there as a PNG.

    road_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import sys

from e2e_common import check, drive, program_status, require_desktop, wait_for
from tracking_steps import (coffee_break_then_stop, heard, interval_end, interval_start, received, rows, screenshot,
                            sign_in_for_screenshots, start_tracking, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
KEYS, MOVES = 3, 4
SUMMED = {"active_time": "active_duration", "idle_time": "idle_duration", "total_keystrokes": "keystrokes",
          "total_mouse_clicks": "mouse_clicks", "total_mouse_moves": "mouse_moves",
          "total_window_switches": "window_switches"}


def make_input():
    xdotool("key", "--delay", "50", *(["shift"] * KEYS))
    for step in ["5 0", "0 5", "-- -5 0", "0 -5"][:MOVES]:
        xdotool("mousemove_relative", *step.split())


def settings_args(driver):
    """The program's settings as save_settings takes them."""
    held = driver.invoke("get_settings")["ok"]
    return {"".join(w.capitalize() if i else w for i, w in enumerate(key.split("_"))): value
            for key, value in held.items()}


def closed_interval(driver, count):
    """Waits for the logger to close its `count`th interval and answers what the page heard of it."""
    return wait_for(lambda: heard(driver, "activity-logged")[count - 1:], f"closed interval {count}", timeout=90)[0]


def check_uploads(standin, session_id, stored):
    """The service holds every stored interval once, each upload's summary sums its own intervals."""
    uploads = standin.uploads(session_id)
    check(sorted(standin.uploaded_interval_ids(session_id)) == sorted(i["id"] for i in stored),
          "the service holds every stored interval of the session, once each")
    for upload in uploads:
        summary, intervals = upload["session_summary"], upload["intervals"]
        expected = {"intervals_count": len(intervals),
                    "start_time": min(interval_start(i) for i in intervals),
                    "end_time": max(interval_end(i) for i in intervals),
                    **{total: sum(i[field] for i in intervals) for total, field in SUMMED.items()}}
        carried = {key: summary[key] for key in expected}
        what = "the session summary carries the totals of the intervals it came with"
        if carried != expected:
            what += f": {carried} lasting {summary['total_duration']}, the intervals {expected}, they are {intervals}"
        check(carried == expected, what)
    check(sum(i["keystrokes"] for i in stored) >= 2 * KEYS, "and the keystrokes typed reach the service")
    breaks = [b for upload in uploads for b in upload["breaks"]]
    check(len(breaks) == 1 and breaks[0]["break_type"] == "Coffee" and breaks[0]["end_time"] is not None
          and breaks[0]["task_name"] == TASK, "the ended coffee break reaches the service once")


def run(driver, standin, home):
    sign_in_for_screenshots(driver)
    # A start taken at once after the sign-in may come before the profile's settings reach the
    # program: here it always does, and they come while it runs.
    profile = settings_args(driver)
    check(driver.invoke("save_settings", dict(profile, screenshotFrequency=0)) == {"ok": "Settings saved successfully"},
          "the program is back to no screenshots")
    start_tracking(driver, PROJECT, TASK)
    wait_for(lambda: heard(driver, "tracking-hooks-ready"), "the input hooks")
    check("screenshot" not in heard(driver, "tracking-phase"), "the start finds no screenshots asked for")
    check(driver.invoke("save_settings", profile) == {"ok": "Settings saved successfully"},
          "the profile's settings arrive while tracking runs")

    for count in (1, 2):
        make_input()
        logged = closed_interval(driver, count)
        check(logged["keystrokes"] >= KEYS and logged["mouse_moves"] >= MOVES,
              f"closed interval {count} counts the input made in it")
    wait_for(lambda: heard(driver, "screenshot-captured"), "a screenshot", timeout=60)
    wait_for(lambda: received(home, ".webp"), "the screenshot at the service", timeout=60)

    coffee_break_then_stop(driver)
    check(program_status(driver) == "stopped", "the program stops")

    stored = rows(home, "SELECT * FROM activity_intervals")
    sessions = rows(home, "SELECT session_id, end_time, intervals_count FROM session_summaries")
    check(len(sessions) == 1 and sessions[0]["end_time"] is not None and sessions[0]["intervals_count"] == len(stored)
          and {i["session_id"] for i in stored} == {sessions[0]["session_id"]},
          "the store holds one ended session with every interval in it")
    check(len([i for i in stored if i["notes"] is None]) >= 2 and all(i["task_name"] == TASK for i in stored),
          "at least two closed intervals of the chosen task")
    session_id = sessions[0]["session_id"]
    wait_for(lambda: len(standin.uploaded_interval_ids(session_id)) >= len(stored) or None,
             "the session at the service after the sync that follows the stop", timeout=60)
    wait_for(lambda: rows(home, "SELECT COUNT(*) AS n FROM breaks WHERE synced_to_server = 0")[0]["n"] == 0 or None,
             "the break marked as delivered")
    check_uploads(standin, session_id, stored)
    unsynced = "SELECT COUNT(*) AS n FROM activity_intervals WHERE synced_to_server = 0"
    check(wait_for(lambda: rows(home, unsynced)[0]["n"] == 0 or None, "the intervals marked as delivered"),
          "the store marks every interval delivered")
    screenshot("road-end")


sys.exit(drive(program, standin_program, run, standin_args=["--screenshot-minutes", "1"]))
