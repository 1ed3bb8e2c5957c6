#!/usr/bin/env python3
"""kill -9 of the real program while it records the screen, against the
stand-in service: the chunk under way is left without its metadata file (and
without its last seconds, still in memory) and its session's summary without
an end. After the restart the next start of
tracking closes that summary from the intervals stored for it, and the
recorder finishes the chunk from its file (metadata written) and uploads it
under the name the service has always been given.

    kill_recording_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import glob, json, os, re, signal, sys

from e2e_common import (button, check, open_program, private_home, program_pid, program_processes, require_desktop,
                        sign_in, verdict, wait_for)
from tracking_steps import RECORDING_SETTINGS, heard, received, rows, shows_status, start_tracking

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

PROJECT, TASK = "Website Relaunch", "Layout"
LAYOUT = "Hope you have an awesome day ahead!"


def chunks(home, suffix):
    """The chunk files with that suffix, in the signed-in user's folders (<org>/<user>/<date>)."""
    return sorted(glob.glob(os.path.join(home, ".local/share/*/generated/recordings/*/*/*/*" + suffix)))


def signed_in_with_recording(driver):
    wait_for(lambda: driver.shows(LAYOUT) or driver.shows("Welcome Back"), "the page after the start")
    if not driver.shows(LAYOUT):
        sign_in(driver)
        wait_for(lambda: driver.shows(LAYOUT), "the signed-in layout")
    # The page hands the profile's settings (recording off) to the program once the layout shows,
    # later on a busy machine: the recording settings must come after them, not be overwritten.
    wait_for(lambda: driver.invoke("get_settings").get("ok", {}).get("call_timeout") is True,
             "the profile's settings in the program")
    check(driver.invoke("save_settings", RECORDING_SETTINGS) == {"ok": "Settings saved successfully"},
          "recording is switched on")


def kill(driver):
    pid = program_pid(driver)
    family = program_processes.tree(pid)
    os.kill(pid, signal.SIGKILL)
    wait_for(lambda: not any(program_processes.running(p) for p in family), "the program and its web processes to end")
    driver.close()


def main():
    with private_home(standin_program) as (standin, home):
        def body():
            driver = open_program(program, standin, home)
            try:
                signed_in_with_recording(driver)
                start_tracking(driver, PROJECT, TASK)
                wait_for(lambda: heard(driver, "screen-recording-started"), "the recording")
                # An interval stored for the session, then the kill within the chunk's five minutes.
                wait_for(lambda: heard(driver, "activity-logged"), "the first closed interval", timeout=90)
                wait_for(lambda: chunks(home, ".h264"), "the chunk's file")
            except BaseException:
                driver.close()
                raise
            kill(driver)
            killed = rows(home, "SELECT session_id FROM session_summaries WHERE end_time IS NULL")
            check(len(killed) == 1, "the killed session's summary has no end")
            videos = chunks(home, ".h264")
            check(len(videos) == 1 and not chunks(home, "_metadata.json"), "the chunk under way has no metadata")

            driver = open_program(program, standin, home)
            try:
                signed_in_with_recording(driver)
                start_tracking(driver, PROJECT, TASK)
                summary = rows(home, "SELECT end_time, intervals_count, total_duration FROM session_summaries "
                                     f"WHERE session_id = '{killed[0]['session_id']}'")[0]
                check(summary["end_time"] is not None and summary["intervals_count"] >= 1
                      and summary["total_duration"] >= 60,
                      f"the start closed the killed session's summary from its intervals ({summary})")
                metadata = videos[0][:-len(".h264")] + "_metadata.json"
                wait_for(lambda: os.path.exists(metadata), "the killed chunk's metadata")
                with open(metadata) as f:
                    written = json.load(f)
                # A minute into the chunk, all but its last seconds were on disk at the kill.
                check(written["video_file"] == videos[0] and written["frame_count"] > 30
                      and written["chunk_info"]["chunk_completed"] is False,
                      f"the metadata is read from the chunk's file ({written['frame_count']} frames)")
                # After a batch that empties the queue the processor rests a minute before it looks again.
                arrived = wait_for(lambda: received(home, ".h264"), "the killed chunk at the service", timeout=130)
                check(any(re.fullmatch(r"[^_]+-\d+_\d+_\d+_\d{8}_\d{6}_recording\.h264", name) for name in arrived),
                      f"under the name the service has always been given ({arrived})")
                driver.click(button("Stop Tracking"), "Stop Tracking")
                shows_status(driver, "Just now", "the stopped panel")
            finally:
                driver.close()
        return verdict(body, home)


sys.exit(main())
