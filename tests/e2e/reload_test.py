#!/usr/bin/env python3
"""The page is a view of the program's state, in the real program driven by WebKitWebDriver against
the stand-in service: sign in through the form, pick a task and start from the panel, work with input,
reload the page while tracking; work again, take a 30-second break from the panel and reload the page
during it, and let the break run out. After each reload the panel shows the task tracking (or on the
break, then tracking again when it ends) with its Stop button, and its clock going on from where it
stood; the Stop button stops the program, and the stored intervals add up to what the panel's clock
showed, within 2 s. With VELKORIN_E2E_SCREENSHOTS set to a folder, the display after each reload and
at the end is saved there as a PNG.

    reload_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import sys, time

from e2e_common import button, check, drive, program_status, require_desktop, wait_for
from tracking_steps import (clock, pick_task, rows, screenshot, shows_status, sign_in_offering_breaks, status_tag,
                            take_break, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
# The organisation's only break, short enough to run out within the test (its length is in minutes).
BREAK = {"name": "Stretch", "breakLength": 0.5}
TOLERANCE = 2


def work(seconds):
    """A key a second for `seconds`."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        xdotool("key", "shift")
        time.sleep(max(0.0, min(1.0, end - time.monotonic())))


def panel_shows_task(driver):
    return driver.find(f"//section[@aria-label='Tracking panel']//h2[normalize-space(.)={TASK!r}]") is not None and \
        driver.find(f"//section[@aria-label='Tracking panel']//p[normalize-space(.)={PROJECT!r}]") is not None


def reload_page(driver, shown, name):
    """Reloads the page as a person's F5 would; waits for the new page to show `shown` with the task and
    its Stop button. Answers the panel's clock just before the reload and once the new page shows it."""
    before = clock(driver)
    driver.reload()
    wait_for(lambda: status_tag(driver) == shown, f"the reloaded page showing {shown}")
    wait_for(lambda: panel_shows_task(driver), f"the task in the reloaded panel ({name})")
    wait_for(lambda: driver.find(button("Stop Tracking")), f"the reloaded panel's Stop button ({name})")
    after = clock(driver)
    check(after >= before, f"the panel's clock goes on after the reload ({name}: {before} s, then {after} s)")
    screenshot(f"reload-{name}")
    return before, after


def run(driver, standin, home):
    sign_in_offering_breaks(driver, standin, [BREAK])
    pick_task(driver, PROJECT, TASK)
    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")
    work(20)

    reload_page(driver, "TRACKING STARTED", "tracking")
    check(program_status(driver) == "active", "the program tracks on after the reload")
    work(15)

    take_break(driver, BREAK["name"], f"ON {BREAK['name'].upper()} BREAK")
    time.sleep(5)
    reload_page(driver, f"ON {BREAK['name'].upper()} BREAK", "on-break")
    wait_for(lambda: driver.find(button("End Break")), "the reloaded panel's End Break button")
    # The break runs out with the reloaded page: the program resumes the run, and the panel shows it.
    wait_for(lambda: driver.invoke("get_break_status").get("ok", {}).get("on_break") is False,
             "the break running out", timeout=BREAK["breakLength"] * 60 + 30)
    shows_status(driver, "TRACKING STARTED", "the panel tracking again after the break")
    wait_for(lambda: panel_shows_task(driver) and driver.find(button("Stop Tracking")),
             "the panel showing the task tracking, with its Stop button, after the break")
    check(program_status(driver) == "active", "the program tracks after the break")
    screenshot("reload-after-break")
    work(10)

    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")
    check(program_status(driver) == "stopped", "the Stop button stops the program")
    shown = clock(driver)
    time.sleep(2)
    check(clock(driver) == shown, "the panel's clock stands after the stop")
    intervals = rows(home, "SELECT interval_duration, keystrokes, notes FROM activity_intervals")
    stored = sum(i["interval_duration"] for i in intervals)
    print(f"stored intervals: {[(i['interval_duration'], i['keystrokes'], i['notes']) for i in intervals]}")
    check(abs(stored - shown) <= TOLERANCE,
          f"the stored intervals add up to what the panel showed ({stored} s stored, {shown} s shown)")
    screenshot("reload-end")


sys.exit(drive(program, standin_program, run))
