#!/usr/bin/env python3
"""The service away for a while, in the real program against the stand-in
service (which asks for a screenshot a minute). Two tracked minutes, two
screenshots, the screen's recording in two chunks (the break and the stop
close them) and a break are stored while the service refuses every upload;
then the service
- refuses (500 and 503) a number of sync passes, and the screenshots at least
  as often as the upload processor tries a file that keeps failing,
- never answers, until a sync pass and an upload have given up on it,
- is down, nothing listening on its port, for a sync pass and a cycle of the
  upload processor,
- comes back on the same port, slow, and takes everything.
Every stored interval, the break, every screenshot and every chunk reach the
service exactly once, and nothing is left to send again. VELKORIN_SOAK_PASSES
sets the number of refused sync passes (a few by default; more by hand).

    outage_soak_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import glob, hashlib, json, os, sys
from collections import Counter

from e2e_common import check, drive, program_log, received_media, require_desktop, wait_for
from tracking_steps import (RECORDING_SETTINGS, coffee_break_then_stop, heard, received, rows, sign_in_for_screenshots,
                            start_tracking)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)
PASSES = int(os.environ.get("VELKORIN_SOAK_PASSES", "3"))
MEDIA = "/api/v1/media/upload"
# As often as the upload processor tries a file that keeps failing.
MEDIA_REFUSALS = 3


def script(standin, **how):
    """Answers every upload of activity and of media as `how` says."""
    standin.script_uploads(**how)
    standin.script("POST", MEDIA, **how)


def sync_pass(driver):
    """One sync pass asked of the program; a hung upload outlasts the driver's script timeout, so it is polled."""
    driver.script("window.__pass = null; window.__VELKORIN__.invoke('force_sync_now')"
                  ".then(v => { window.__pass = {ok: v}; }, e => { window.__pass = {error: String(e)}; });")
    return wait_for(lambda: driver.script("return window.__pass;"), "the sync pass's end", timeout=150)


def media_attempts(standin, name=""):
    return [r["file"] for r in standin.requests(MEDIA) if r["file"].endswith(name)]


def program_files(home, pattern):
    return glob.glob(os.path.join(home, ".local/share/*", pattern), recursive=True)


def contents(paths):
    """What the files hold, as digests, in a stable order: equal lists mean the same files as often."""
    def digest(path):
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    return sorted(digest(p) for p in paths)


def set_aside(home):
    return program_files(home, "generated/failed_uploads/*")


def logged(home, text, after):
    """Whether the program printed `text` after the first `after` bytes of its output."""
    with open(program_log(home), "rb") as log:
        log.seek(after)
        return text.encode() in log.read()


def refused(driver, standin, home):
    """Two tracked minutes with their screenshots, the recording and a break while every upload is refused."""
    script(standin, status=500, body="down for maintenance")
    check(driver.invoke("save_settings", RECORDING_SETTINGS) == {"ok": "Settings saved successfully"},
          "screenshots and recording are switched on")
    start_tracking(driver, "Website Relaunch", "Layout")
    wait_for(lambda: heard(driver, "screen-recording-started"), "the recording")
    wait_for(lambda: heard(driver, "activity-logged"), "a closed interval", timeout=90)
    for n in range(PASSES):
        script(standin, status=503 if n % 2 else 500, body="unavailable")
        check("error" in sync_pass(driver), f"refused pass {n + 1} fails")
    shots = wait_for(lambda: heard(driver, "screenshot-captured")[1:] and heard(driver, "screenshot-captured"),
                     "two screenshots", timeout=150)
    coffee_break_then_stop(driver)
    names = [os.path.basename(path) for paths in shots for path in paths]
    wait_for(lambda: max(len(media_attempts(standin, name)) for name in names) >= MEDIA_REFUSALS,
             f"a screenshot refused {MEDIA_REFUSALS} times", timeout=150)
    check(not set_aside(home), "no screenshot was set aside after the refusals")


def hung(driver, standin):
    script(standin, hang=True)
    attempts = len(media_attempts(standin))
    check("error" in sync_pass(driver), "a pass the service never answers fails")
    # The processor sends the next file only once the first upload gave up waiting. Every file has failed
    # before, so the next try also waits for the shortest back-off, 10 s doubled with each failure: on a busy
    # machine the refusals above can have come often enough to make it longer than the rest of the wait.
    fewest_failures = min(Counter(media_attempts(standin)).values())
    wait_for(lambda: len(media_attempts(standin)) >= attempts + 2, "the processor going on after a hung upload",
             timeout=150 + 10 * 2 ** fewest_failures)


def down(driver, standin, home):
    since = os.path.getsize(program_log(home))
    standin.down()
    check("error" in sync_pass(driver), "a pass with nothing listening fails")
    wait_for(lambda: logged(home, "🔴 API unavailable", since), "the upload processor finding the service down",
             timeout=60)
    standin.up()


def run(driver, standin, home):
    sign_in_for_screenshots(driver)
    refused(driver, standin, home)
    stored = sorted(i["id"] for i in rows(home, "SELECT id FROM activity_intervals"))
    session_id = rows(home, "SELECT session_id FROM session_summaries")[0]["session_id"]
    check(len(stored) >= 2, "the closed intervals and the tail saved at stop are stored")

    hung(driver, standin)
    check(standin.uploaded_interval_ids(session_id) == [] and received(home, "") == [],
          "nothing was taken while the service was away")
    unsynced = "SELECT COUNT(*) AS n FROM activity_intervals WHERE synced_to_server = 0"
    check(rows(home, unsynced)[0]["n"] == len(stored), "and the store still holds every interval for delivery")
    saved = program_files(home, "generated/**/*.webp") + program_files(home, "generated/**/*.h264")
    check(len([p for p in saved if p.endswith(".h264")]) >= 2, "the break and the stop closed a recording chunk each")
    down(driver, standin, home)

    script(standin, delay_ms=1500)
    check(sync_pass(driver) == {"ok": "Sync completed"}, "a slow service takes the upload")
    wait_for(lambda: len(received(home, "")) >= len(saved), "the screenshots and chunks at the service", timeout=120)
    for _ in range(2):
        check(sync_pass(driver) == {"ok": "Sync completed"}, "a later pass")
    check(sorted(standin.uploaded_interval_ids(session_id)) == stored,
          "the service holds every interval exactly once")
    breaks = [b for upload in standin.uploads(session_id) for b in upload["breaks"]]
    check(len(breaks) == 1 and breaks[0]["end_time"] is not None, "and the break exactly once")
    check(rows(home, unsynced)[0]["n"] == 0, "the store marks every interval delivered")
    check(contents(os.path.join(received_media(home), f) for f in received(home, "")) == contents(saved),
          "the service holds every screenshot and chunk exactly once")
    # The queue's file follows its last settled upload within a second (saves are spaced), which
    # on a busy machine can be after the service already holds the file.
    def queue_saved_empty():
        with open(program_files(home, "upload_queue.json")[0]) as queue:
            return json.load(queue) == []
    wait_for(queue_saved_empty, "the upload queue's file saved empty", timeout=30)
    check(not set_aside(home), "the upload queue is empty and nothing was set aside")


sys.exit(drive(program, standin_program, run, standin_args=["--screenshot-minutes", "1"]))
