#!/usr/bin/env python3
"""A demo day as the README runs it, in the real window: the stand-in with the
demo profile (a screenshot every minute here, the idle time-out shortened to
its least, 2 minutes, as VELKORIN_DEMO_IDLE_MINUTES=2 does), sign in through
the form, track three minutes with keyboard and pointer input, then leave the
machine alone until the countdown window comes up and stops tracking. The
sync after the stop delivers the day; then Analytics, Edit Time and My
Screenshots show that day: the same total on both time screens (the sum of
the intervals the program stored, within a minute of the panel's clock) and
the screenshot the program took. With VELKORIN_E2E_SCREENSHOTS set to a
folder, a picture of the display is saved there at each step.

    demo_day_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import subprocess, sys, time

from e2e_common import check, drive, program_log, program_status, require_desktop, wait_for
from tracking_steps import clock, heard, received, rows, screenshot, sign_in_for_screenshots, start_tracking, \
    status_tag, xdotool

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
TRACKED_WITH_INPUT = 180  # seconds of the scenario, not a limit on the program


def format_duration(seconds):
    """The screens' compact duration ("1h 5m 3s", "4m", "0s")."""
    h, m, s = seconds // 3600, seconds // 60 % 60, seconds % 60
    out = [f"{h}h"] * (h > 0) + [f"{m}m"] * (m > 0) + [f"{s}s"] * (s > 0 or (h == 0 and m == 0))
    return " ".join(out)


def countdown_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Countdown Overlay$"],
                           capture_output=True, text=True)
    return bool(found.stdout.split())


def open_screen(driver, entry, text):
    driver.click(f"//nav//a[normalize-space()='{entry}']", f"the {entry} entry")
    wait_for(lambda: driver.shows(text), f"{entry}: {text}")


def run(driver, standin, home):
    sign_in_for_screenshots(driver)
    settings = driver.invoke("get_settings")["ok"]
    check(settings.get("call_timeout") is True and settings.get("timeout") == 2,
          "the profile's idle time-out (on, 2 minutes) reaches the program")
    start_tracking(driver, PROJECT, TASK)
    screenshot("demo-1-tracking")

    # The page's idle watch hears input to its own window, the input hooks all input: the pointer
    # goes onto the main window and the keys to it, as a person working in it.
    main = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velkorin Desktop App$"],
                          capture_output=True, text=True).stdout.split()
    check(bool(main), "the main window is on the display")
    xdotool("windowactivate", "--sync", main[0])
    xdotool("mousemove", "--window", main[0], "300", "300")
    began = time.monotonic()
    while time.monotonic() - began < TRACKED_WITH_INPUT:
        xdotool("key", "--delay", "50", "shift", "shift")
        xdotool("mousemove_relative", "--", "3", "0")
        xdotool("mousemove_relative", "--", "-3", "0")
        last_input = time.monotonic()
        time.sleep(5)
    check(program_status(driver) == "active", "three minutes of input keep tracking on")

    # Left alone: a minute later the countdown comes up, a minute after that tracking stops, with the
    # main window shown over which the countdown's window comes and goes.
    wait_for(countdown_shown, "the countdown window", timeout=150)
    screenshot("demo-2-countdown")
    wait_for(lambda: program_status(driver) == "stopped", "the idle time-out stopping tracking", timeout=150)
    idle_for = time.monotonic() - last_input
    # A countdown raised again would stop it a minute later than the time-out.
    check(115 <= idle_for < 150, f"one countdown stops tracking at the 2-minute time-out ({idle_for:.1f} s idle)")
    wait_for(lambda: status_tag(driver) == "JUST NOW", "the panel stopped by the countdown", timeout=30)
    wait_for(lambda: not countdown_shown(), "the countdown window gone")
    panel_seconds = clock(driver)

    unsynced = "SELECT COUNT(*) AS n FROM activity_intervals WHERE synced_to_server = 0"
    wait_for(lambda: rows(home, unsynced) and rows(home, unsynced)[0]["n"] == 0 or None,
             "every interval delivered by the sync after the stop", timeout=120)
    stored = rows(home, "SELECT id, interval_duration FROM activity_intervals")
    total = sum(i["interval_duration"] for i in stored)
    check(total >= TRACKED_WITH_INPUT + 60, "the stored intervals hold the tracked minutes, idle minute included")
    check(abs(total - panel_seconds) <= 60,
          f"the intervals ({total} s) and the panel's clock ({panel_seconds} s) agree within a minute")
    wait_for(lambda: heard(driver, "screenshot-captured"), "a screenshot taken")
    wait_for(lambda: received(home, ".webp"), "the screenshot at the service", timeout=90)
    shown = format_duration(total)

    open_screen(driver, "Analytics", "Project Contributions")
    wait_for(lambda: driver.shows(shown), f"Analytics: {shown} tracked")
    check(driver.shows(PROJECT), f"Analytics credits the time to {PROJECT}")
    check(not driver.shows("Website Redesign"), "and shows none of the sample projects")
    screenshot("demo-3-analytics")

    open_screen(driver, "Edit Time", "Total Time Tracked:")
    wait_for(lambda: driver.shows(f"Total Time Tracked: {shown}"), f"Edit Time: {shown} tracked")
    check(driver.shows(TASK), f"Edit Time lists the {TASK} task")
    screenshot("demo-4-edit-time")

    open_screen(driver, "My Screenshots", "Screenshots")
    # The day's own pictures: today picked in the screen's day filter, as a person does.
    driver.click("//button[normalize-space()='Pick a date']", "the day filter")
    driver.click("//select[@aria-label='Select']/option[normalize-space()='Today']", "Today")
    pictures = "return [...document.querySelectorAll('main img')].map(i => i.complete && i.naturalWidth > 0" \
               " ? i.src.slice(0, 22) : 'loading');"
    shown_pictures = wait_for(lambda: (lambda p: p if p and "loading" not in p else None)(driver.script(pictures)),
                              "the day's screenshots, shown")
    check(all(p == "data:image/webp;base64" for p in shown_pictures),
          f"the day shows the screenshots the program took, no sample ({len(shown_pictures)} shown)")
    screenshot("demo-5-screenshots")

    with open(program_log(home), errors="replace") as log:
        failures = [line.rstrip() for line in log if "❌" in line]
    check(not failures, f"the program printed no failure line: {failures[:5]}")


# As scripts/run starts it: the update check asks the stand-in (no update), no browser host registered
# (its program is not part of the build).
DEMO_ENV = {"VELKORIN_UPDATE_ENDPOINT": lambda service: service + "/releases/latest.json", "ENABLE_NATIVE_MESSAGING": "0"}
sys.exit(drive(program, standin_program, run, env=DEMO_ENV,
               standin_args=["--screenshot-minutes", "1", "--idle-timeout-minutes", "2"]))
