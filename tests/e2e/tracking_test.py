#!/usr/bin/env python3
"""A tracking run in the real program, driven by WebKitWebDriver against the
stand-in service: sign in through the page's form, pick a project and a task,
start, make keyboard and pointer input on the X display with xdotool, wait for
the logger to close its first interval (a real minute) and the first
screenshot to reach the service, pause (which sends the recording chunk under
way) and resume,
take a break, stop; the stored interval carries the input counts, the user,
the project and the task; the sync that follows the stop delivers the
session's intervals to the service once each. A stop during a break ends the
break, so the page finds none left open when it starts again (a reload). Tracking again and
closing the window saves the minute under way and ends that session too, and the store file
alone, copied without its log, then holds the day. The
test makes the page's own bridge calls for the selection, the start, the break
and the stop, to time them against the logger's minute; the screen's buttons
are driven by tracking_screen_test.py.

    tracking_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, sys, time

from e2e_common import (check, close_main_window, drive, program_pid, program_processes, require_desktop, sign_in,
                        wait_for)
from tracking_steps import (RECORDING_SETTINGS, heard, interval_end, interval_start, listen, received, rows,
                            store_file_alone, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = {"id": 501, "name": "Website"}, {"id": 77, "name": "Layout"}
KEYS, MOVES = 3, 4
# The uploads' bearer token: until the sync service stores one, the environment is its source.
UPLOAD_TOKEN = "eyJhbGciOiJub25lIn0.eyJlbWFpbCI6ImRlbW9AdmVsa29yaW4uZXhhbXBsZSJ9.c3RhbmRpbg"


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    check(driver.invoke("is_logged_in") == {"ok": True}, "the sign-in tells the program who is signed in")
    # The page hands the profile's settings (with the stand-in's idle countdown) to the program just
    # after the layout shows; the settings below must come after them, not be overwritten by them.
    wait_for(lambda: driver.invoke("get_settings").get("ok", {}).get("call_timeout") is True,
             "the profile's settings in the program")

    listen(driver)
    check(driver.invoke("save_project", PROJECT) == {"ok": "Project saved successfully"}, "a project is picked")
    check(driver.invoke("save_task", TASK) == {"ok": "Task saved successfully"}, "a task is picked")
    check(driver.invoke("save_settings", RECORDING_SETTINGS) == {"ok": "Settings saved successfully"},
          "screenshots and recording are switched on")
    check(driver.invoke("start_tracking_users_activity") == {"ok": "Tracking initialization started"},
          "tracking starts")
    wait_for(lambda: heard(driver, "tracking-hooks-ready"), "the input hooks")
    # The hooks come up on a thread of their own, on a busy machine before the start says it is active.
    wait_for(lambda: len(heard(driver, "tracking-status")) >= 2, "the start's status events")
    check(heard(driver, "tracking-status") == [{"session_id": 0, "status": "initializing"},
                                                 {"session_id": 0, "status": "active"}],
          "the page hears the start come up")
    wait_for(lambda: len(heard(driver, "tracking-phase")) >= 4, "the start's four phases")
    check(heard(driver, "tracking-phase") == ["lightweight", "activity", "screenshot", "recording"],
          "the logger, screenshots and recording come up")
    wait_for(lambda: heard(driver, "screen-recording-started"), "the recording")
    check(driver.invoke("start_tracking_users_activity") == {"ok": "Already tracking"}, "a second start changes nothing")

    xdotool("key", "--delay", "50", *(["shift"] * KEYS))
    for step in ["5 0", "0 5", "-- -5 0", "0 -5"][:MOVES]:
        xdotool("mousemove_relative", *step.split())
    logged = wait_for(lambda: heard(driver, "activity-logged"), "the first closed interval", timeout=90)[0]
    check((logged["keystrokes"], logged["mouse_moves"]) == (KEYS, MOVES), "the closed interval counts the input made")
    shots = wait_for(lambda: heard(driver, "screenshot-captured"), "the first screenshot", timeout=60)[0]
    check(len(shots) >= 1 and all(os.path.isfile(p) and p.endswith(".webp") for p in shots),
          "a screenshot of every display is saved as WebP")
    wait_for(lambda: received(home, ".webp"), "the screenshot at the service", timeout=60)

    check(driver.invoke("pause_tracking_users_activity") == {"ok": "Tracking paused successfully"}, "pause")
    check(driver.invoke("get_tracking_status").get("ok", {}).get("status") == "paused", "the status says paused")
    # After a batch that empties the queue the processor rests a minute before it looks again.
    wait_for(lambda: received(home, ".h264"), "the recording chunk closed by the pause at the service", timeout=130)
    check(driver.invoke("resume_tracking_users_activity") == {"ok": "Tracking resumed successfully"}, "resume")

    started = driver.invoke("start_break_tracking", {"breakType": "Coffee", "intendedDurationSeconds": 600}).get("ok")
    check(started and started["status"] == "break_started", "a break starts")
    refused = driver.invoke("start_break_tracking", {"breakType": "Coffee", "intendedDurationSeconds": 600})
    check(refused == {"error": "Break already active"}, "a second break is refused")
    check(driver.invoke("get_break_status").get("ok", {}).get("on_break") is True, "the break status reports it")
    ended = driver.invoke("end_break_tracking").get("ok")
    check(ended and ended["status"] == "break_ended", "the break ends")

    check(driver.invoke("stop_tracking_users_activity") == {"ok": "Tracking stopped successfully"}, "tracking stops")
    check(driver.invoke("get_tracking_status").get("ok", {}).get("status") == "stopped", "the status says stopped")

    intervals = rows(home, "SELECT * FROM activity_intervals ORDER BY timestamp")
    coffee = rows(home, "SELECT start_time, end_time FROM breaks WHERE break_type = 'Coffee'")[0]
    # The work before the break is closed where the break began; only work
    # after it (a second or so here, if any) is a tail, dated from its end.
    check(intervals and intervals[0]["notes"] is None
          and all(interval_end(i) <= coffee["start_time"] if i["notes"] is None
                  else interval_start(i) >= coffee["end_time"] for i in intervals),
          "the minute's close and the work before the break are stored, and no interval covers the break")
    interval = intervals[0]
    check((interval["keystrokes"], interval["mouse_moves"]) == (KEYS, MOVES), "the stored interval carries the input counts")
    check((interval["project_id"], interval["project_name"], interval["task_id"], interval["task_name"])
          == (PROJECT["id"], PROJECT["name"], TASK["id"], TASK["name"]), "and the project and task")
    check((interval["user_id"], interval["org_id"]) == ("1001", "3001"), "and the signed-in user")
    sessions = rows(home, "SELECT session_id, end_time, intervals_count FROM session_summaries")
    check(len(sessions) == 1 and sessions[0]["session_id"] == interval["session_id"]
          and sessions[0]["end_time"] is not None and sessions[0]["intervals_count"] == len(intervals),
          "the session is ended with its summary")
    breaks = rows(home, "SELECT session_id, end_time, was_auto_ended FROM breaks")
    check(len(breaks) == 1 and breaks[0]["session_id"] == interval["session_id"] and breaks[0]["end_time"] is not None,
          "the break is stored in the tracking session and closed")
    stored = sorted(i["id"] for i in intervals)
    wait_for(lambda: len(standin.uploaded_interval_ids(interval["session_id"])) >= len(stored),
             "the session at the service after the sync that follows the stop", timeout=60)
    check(sorted(standin.uploaded_interval_ids(interval["session_id"])) == stored,
          "after stop and sync the service holds the session's intervals once each")
    synced = "SELECT COUNT(*) AS n FROM activity_intervals WHERE synced_to_server = 0"
    check(wait_for(lambda: rows(home, synced)[0]["n"] == 0 or None, "the intervals marked as delivered"),
          "and the store marks them delivered")

    started = driver.invoke("start_break_tracking", {"breakType": "Walk", "intendedDurationSeconds": 900}).get("ok")
    check(started and started["status"] == "break_started", "a break starts while nothing is tracked")
    check(driver.invoke("stop_tracking_users_activity") == {"ok": "Tracking stopped successfully"},
          "a stop during the break")
    check(driver.invoke("get_break_status") == {"ok": {"on_break": False}}, "ends the break")
    walk = rows(home, "SELECT end_time, was_auto_ended FROM breaks WHERE break_type = 'Walk'")
    check(len(walk) == 1 and walk[0]["end_time"] is not None and walk[0]["was_auto_ended"] == 0,
          "and closes its row at the stop")
    driver.reload()
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the layout after the page starts again")
    check(driver.invoke("check_break_on_startup") == {"ok": {"status": "none"}},
          "the page's start-up finds no break left open")

    listen(driver)
    check(driver.invoke("start_tracking_users_activity") == {"ok": "Tracking initialization started"},
          "tracking starts again")
    wait_for(lambda: heard(driver, "tracking-hooks-ready"), "the input hooks of the second run")
    time.sleep(2)
    family = program_processes.tree(program_pid(driver))
    check(close_main_window(home), "the main window is asked to close")
    tracked = "SELECT session_id FROM session_summaries WHERE end_time IS NOT NULL AND intervals_count > 0"
    wait_for(lambda: len(rows(home, tracked)) == 2, "the second session's end", timeout=60)
    second = [s for s in rows(home, tracked) if s["session_id"] != interval["session_id"]][0]["session_id"]
    tail = rows(home, f"SELECT id, notes FROM activity_intervals WHERE session_id = '{second}'")
    check([t["notes"] for t in tail] == ["partial_interval_on_stop"],
          "closing the window while tracking saves the minute under way")
    # Tracking stops before the final sync, so the minute under way reaches the service before the program ends.
    wait_for(lambda: standin.uploaded_interval_ids(second) or None, "the minute under way at the service", timeout=60)
    check(standin.uploaded_interval_ids(second) == [tail[0]["id"]], "and the final sync delivers it")
    wait_for(lambda: not any(program_processes.running(p) for p in family), "the program to end", timeout=60)
    alone, days, log_size = store_file_alone(home, home)
    check(log_size == 0, f"the store's log is folded into the store file ({log_size} bytes left)")
    check(alone == sorted(i["id"] for i in rows(home, "SELECT id FROM activity_intervals")) and days >= 1,
          "the store file alone holds the day's intervals and totals")


sys.exit(drive(program, standin_program, run, env={"ACCESS_TOKEN": UPLOAD_TOKEN}))
