#!/usr/bin/env python3
"""Tracking goes on as it should while the main window shows another screen
than the tracking one, in the real program against the stand-in service: a
break taken from the panel ends by itself when its time is up while the
settings screen is shown, and tracking resumes; the page reads the
desktop's idle time, which any input on the desktop resets; then
the countdown window's
stop, announced while the settings screen is shown, stops the page's clock
too, and the day's total the program holds no longer grows; last, a stop the panel never
sent stops the panel as well. With
VELKORIN_E2E_SCREENSHOTS set to a folder, each step is saved there as a PNG.

    tracking_elsewhere_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import shutil, subprocess, sys, time

from e2e_common import button, check, drive, program_status, require_desktop, wait_for
from tracking_steps import clock, pick_task, screenshot, shows_status, sign_in_offering_breaks, status_tag, take_break

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

BREAK_SECONDS = 15


def on_break(driver):
    return driver.invoke("get_break_status").get("ok", {}).get("on_break")


def saved_total(driver):
    return driver.invoke("get_today_total_time").get("ok")


def go_to(driver, screen):
    driver.click(f"//nav//a[normalize-space(.)={screen!r}]", f"the {screen} entry")


def run(driver, standin, _home):
    # A break of a quarter of a minute, so its time is up while the test looks on.
    sign_in_offering_breaks(driver, standin, [{"name": "Blink", "breakLength": BREAK_SECONDS / 60}])
    pick_task(driver, "Website Relaunch", "Layout")
    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")
    wait_for(lambda: program_status(driver) == "active", "the program tracking")

    # The idle watch's view of the desktop: the X server's idle time, which any program's input resets.
    idle = lambda: driver.invoke("get_system_idle_ms").get("ok")  # noqa: E731
    check(isinstance(idle(), int) and idle() >= 0, "the page reads the desktop's idle time")
    if shutil.which("xdotool"):
        time.sleep(2)
        check(idle() >= 1500, "the desktop idles while nobody gives input")
        subprocess.run(["xdotool", "mousemove", "--screen", "0", "5", "5", "mousemove", "--screen", "0", "1900", "1070"],
                       check=True)
        check(idle() < 1500, "pointer input on the desktop resets it")

    take_break(driver, "Blink", "ON BLINK BREAK")
    check(on_break(driver) is True, "the program holds the break")
    go_to(driver, "Settings")
    wait_for(lambda: driver.find("//h1[normalize-space(.)='Settings']"), "the settings screen")
    screenshot("elsewhere-1-settings-during-break")
    wait_for(lambda: on_break(driver) is False, "the break ended by itself on the settings screen",
             timeout=BREAK_SECONDS + 60)
    wait_for(lambda: program_status(driver) == "active", "tracking resumed after the break")
    screenshot("elsewhere-2-settings-after-break")
    go_to(driver, "Tracking")
    shows_status(driver, "TRACKING STARTED", "the panel tracking again after the break")
    check(not driver.shows("No break currently active"), "no failed second end of the break")
    screenshot("elsewhere-3-tracking-after-break")

    # The countdown window's hand-over, with the settings screen shown: its stop reaches the page.
    go_to(driver, "Settings")
    wait_for(lambda: driver.find("//h1[normalize-space(.)='Settings']"), "the settings screen again")
    driver.script("localStorage.setItem('countdown-secs', '60'); window.__VELKORIN__.window.show('countdown');")
    wait_for(lambda: driver.script("return localStorage.getItem('countdown-secs');") is None,
             "the countdown window taking the request")
    wait_for(lambda: program_status(driver) == "stopped", "the run-out countdown stopping the program", timeout=120)
    screenshot("elsewhere-4-settings-after-countdown")
    # The page heard it: its clock stands, so what it saves stands too.
    wait_for(lambda: isinstance(saved_total(driver), int) and saved_total(driver) > 0, "the day's total saved")
    time.sleep(2)
    settled = saved_total(driver)
    time.sleep(35)  # past the clock's 30-second save
    check(saved_total(driver) == settled, f"the saved total stays at {settled} s after the stop")
    go_to(driver, "Tracking")
    wait_for(lambda: status_tag(driver) in ("STOPPED FOR INACTIVITY · just now", "STOPPED FOR INACTIVITY · 1m ago"),
             "the panel stopped, saying it was for inactivity")
    # The panel's clock is the day's work: the saved total less its breaks.
    worked = settled - driver.invoke("get_today_break_time_cmd").get("ok", 0)
    check(abs(clock(driver) - worked) <= 1, "the panel shows the saved total less its breaks")
    screenshot("elsewhere-5-tracking-after-countdown")

    # A run the program ends by itself, with no word to the panel's buttons nor a countdown's
    # announcement (here a stop the panel never sent): the program's news of its status stops
    # the panel too, well before the page's minute-long safety check would.
    driver.click(button("Start Tracking"), "Start Tracking again")
    shows_status(driver, "TRACKING STARTED", "the panel tracking again")
    wait_for(lambda: program_status(driver) == "active", "the program tracking again")
    check(driver.invoke("stop_tracking_users_activity").get("ok") == "Tracking stopped successfully",
          "the program stops behind the panel's back")
    wait_for(lambda: status_tag(driver) in ("Just now", "1m ago"), "the panel stopped on the program's word",
             timeout=30)
    screenshot("elsewhere-6-tracking-after-program-stop")


def run_and_show_failure(driver, standin, home):
    try:
        return run(driver, standin, home)
    except BaseException:
        screenshot("elsewhere-failure")
        raise


sys.exit(drive(program, standin_program, run_and_show_failure))
