#!/usr/bin/env python3
"""The tracking screen in the real program, driven by WebKitWebDriver against
the stand-in service, the way a person uses it: sign in with the demo account,
pick a project and a task in the picker, start, pause, resume, take a break
and end it, stop; the program tracks what the buttons say and the day's total
grows. Then the countdown window takes a countdown request the way the idle
watch hands it over: Enter on the keyboard answers it, and tracking goes on;
the next one is left alone, and when its minute runs out tracking stops in
both windows. With VELKORIN_E2E_SCREENSHOTS set to a folder, each state of the
tracking panel is saved there as a PNG.

    tracking_screen_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import subprocess, sys, time

from e2e_common import button, check, drive, program_status, require_desktop, sign_in, wait_for
from tracking_steps import clock, pick_task, screenshot, shows_status, status_tag, take_break, xdotool

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])


def overlay():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Countdown Overlay$"],
                          capture_output=True, text=True).stdout.strip()


def active_window():
    return subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True).stdout.strip()


def hand_over_countdown(driver):
    """The idle watch's hand-over: the countdown window takes the request from the storage both windows share."""
    driver.script("localStorage.setItem('countdown-secs', '60'); window.__VELKORIN__.window.show('countdown');")
    wait_for(lambda: driver.script("return localStorage.getItem('countdown-secs');") is None,
             "the countdown window taking the request")
    check(wait_for(overlay, "the countdown window on screen"), "the countdown window is shown")


def run(driver, _standin, _home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    shows_status(driver, "No recent tracking", "the panel before any tracking")
    check(wait_for(lambda: driver.shows("No Task") and driver.shows("No data found"), "the empty panel and lists"),
          "nothing is chosen or tracked yet")

    # The picker lists the stand-in's projects; the archived one comes last and has no assigned tasks.
    wait_for(lambda: driver.shows("Customer Support"), "the projects")
    driver.click("//button[@title='Customer Support']", "the Customer Support project")
    driver.click(button("Select Ticket triage"), "a task of the chosen project")
    pick_task(driver, "Website Relaunch", "Layout")
    check(wait_for(lambda: driver.shows("Website Relaunch"), "the task's project"), "the panel names the task's project")
    screenshot("1-not-tracking")

    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")
    wait_for(lambda: program_status(driver) == "active", "the program tracking")
    first = clock(driver)
    check(wait_for(lambda: clock(driver) >= first + 2, "two more seconds on the clock"),
          "the day's total grows while tracking")
    screenshot("2-started")

    driver.click(button("Pause Tracking"), "Pause Tracking")
    shows_status(driver, "TRACKING PAUSED", "the paused panel")
    check(program_status(driver) == "paused", "the program pauses")
    paused_at = clock(driver)
    time.sleep(1.5)
    check(clock(driver) == paused_at, "the clock stands while paused")
    screenshot("3-paused")

    driver.click(button("Resume Tracking"), "Resume Tracking")
    shows_status(driver, "TRACKING STARTED", "the resumed panel")
    check(program_status(driver) == "active", "the program resumes")

    take_break(driver, "☕ Coffee", "ON COFFEE BREAK")
    check(driver.invoke("get_break_status").get("ok", {}).get("on_break") is True, "the program holds the break")
    wait_for(lambda: driver.shows("☕ Coffee (00:09:"), "the break's countdown")
    screenshot("4-break")
    driver.click(button("End Break"), "End Break")
    shows_status(driver, "TRACKING STARTED", "tracking again after the break")
    check(driver.invoke("get_break_status").get("ok", {}).get("on_break") is False, "the break is over")

    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")
    check(program_status(driver) == "stopped", "the program stops")
    # Some seconds were tracked; the program holds the total the panel shows, which leaves the break out.
    shown = clock(driver)
    check(shown >= 2, "the day's total counted the tracked seconds")

    def saved():
        total = driver.invoke("get_today_total_time").get("ok")
        breaks = driver.invoke("get_today_break_time_cmd").get("ok")
        return total - breaks if isinstance(total, int) and isinstance(breaks, int) else None
    wait_for(lambda: saved() is not None and abs(saved() - shown) <= 1, "the day's total saved in the program")
    wait_for(lambda: driver.find("//ul[@aria-label='Recent Sessions']//*[normalize-space(.)='Layout']"),
             "the tracked task among the recent sessions")
    screenshot("5-stopped")

    # A countdown while tracking, answered from the keyboard: it comes up with the keyboard and the
    # focus on its dismiss button, so Enter alone dismisses it, and tracking goes on.
    driver.click(button("Start Tracking"), "Start Tracking again, once the stop is over")
    shows_status(driver, "TRACKING STARTED", "tracking again")
    hand_over_countdown(driver)
    check(wait_for(lambda: active_window() == "Countdown Overlay", "the countdown window holding the keyboard"),
          "the countdown window takes the keyboard")
    screenshot("6-countdown-focused")
    xdotool("key", "Return")
    check(wait_for(lambda: not overlay(), "the countdown window gone after Enter"), "Enter answers the countdown")
    time.sleep(2)
    check(program_status(driver) == "active" and status_tag(driver) == "TRACKING STARTED",
          "the countdown answered with Enter stops nothing")

    # The next one left alone counts a minute down, stops tracking and tells the main window.
    hand_over_countdown(driver)
    time.sleep(1.5)
    screenshot("6-countdown")
    shows_status_within = wait_for(lambda: status_tag(driver) == "STOPPED FOR INACTIVITY · just now",
                                   "the stop at the countdown's end, saying why", timeout=90)
    check(shows_status_within and program_status(driver) == "stopped", "the run-out countdown stops tracking everywhere")
    screenshot("7-stopped-for-inactivity")
    wait_for(lambda: not overlay(), "the countdown window hidden")


def run_and_show_failure(driver, standin, home):
    try:
        return run(driver, standin, home)
    except BaseException:
        screenshot("failure")
        raise


sys.exit(drive(program, standin_program, run_and_show_failure))
