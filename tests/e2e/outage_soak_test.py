#!/usr/bin/env python3
"""The service away for a while, in the real program against the stand-in
service: a tracked minute and a break are stored while every upload is
refused; sync passes then meet refusals (500 and 503) for a number of passes,
a service that never answers, and a slow one that takes the upload at last.
Every stored interval and the break reach the service exactly once, and
passes after that send nothing again. VELKORIN_SOAK_PASSES sets the number of
refused passes (a few by default; more by hand).

    outage_soak_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, sys

from e2e_common import check, drive, require_desktop, sign_in, wait_for
from tracking_steps import coffee_break_then_stop, heard, rows, start_tracking

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)
PASSES = int(os.environ.get("VELKORIN_SOAK_PASSES", "3"))


def sync_pass(driver):
    """One sync pass asked of the program; a hung upload outlasts the driver's script timeout, so it is polled."""
    driver.script("window.__pass = null; window.__VELKORIN__.invoke('force_sync_now')"
                  ".then(v => { window.__pass = {ok: v}; }, e => { window.__pass = {error: String(e)}; });")
    return wait_for(lambda: driver.script("return window.__pass;"), "the sync pass's end", timeout=150)


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    standin.script_uploads(status=500, body="down for maintenance")
    start_tracking(driver, "Website Relaunch", "Layout")
    wait_for(lambda: heard(driver, "activity-logged"), "a closed interval", timeout=90)
    coffee_break_then_stop(driver)

    stored = sorted(i["id"] for i in rows(home, "SELECT id FROM activity_intervals"))
    session_id = rows(home, "SELECT session_id FROM session_summaries")[0]["session_id"]
    check(len(stored) >= 2, "a closed interval and the tail saved at stop are stored")
    for n in range(PASSES):
        standin.script_uploads(status=503 if n % 2 else 500, body="unavailable")
        check("error" in sync_pass(driver), f"refused pass {n + 1} fails")
    standin.script_uploads(hang=True)
    check("error" in sync_pass(driver), "a pass the service never answers fails")
    check(standin.uploaded_interval_ids(session_id) == [], "nothing was taken while the service was away")
    unsynced = "SELECT COUNT(*) AS n FROM activity_intervals WHERE synced_to_server = 0"
    check(rows(home, unsynced)[0]["n"] == len(stored), "and the store still holds every interval for delivery")

    standin.script_uploads(delay_ms=1500)
    check(sync_pass(driver) == {"ok": "Sync completed"}, "a slow service takes the upload")
    for _ in range(2):
        check(sync_pass(driver) == {"ok": "Sync completed"}, "a later pass")
    check(sorted(standin.uploaded_interval_ids(session_id)) == stored,
          "the service holds every interval exactly once")
    breaks = [b for upload in standin.uploads(session_id) for b in upload["breaks"]]
    check(len(breaks) == 1 and breaks[0]["end_time"] is not None, "and the break exactly once")
    check(rows(home, unsynced)[0]["n"] == 0, "the store marks every interval delivered")


sys.exit(drive(program, standin_program, run))
