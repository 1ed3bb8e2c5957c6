#!/usr/bin/env python3
"""A demo day as the README runs it, in the real window: the stand-in with the
demo profile (a screenshot every minute here, the idle time-out shortened to
its least, 2 minutes, as VELKORIN_DEMO_IDLE_MINUTES=2 does), sign in through
the form, track three minutes with keyboard and pointer input, then leave the
machine alone until the countdown window comes up and stops tracking. The
sync after the stop delivers the day; then Analytics, Edit Time and My
Screenshots show that day: the same total on both time screens (the sum of
the intervals the program stored, within a minute of the panel's clock) and
the screenshot the program took. Then a time zone saved in Settings and two
leave requests filed in My Requests, and the program and the stand-in are
closed and started again, as a second `scripts/run` does: the sign-in is
restored, and Analytics, Edit Time, My Requests and Settings show what they
showed before, with no sample standing in for the day. With
VELKORIN_E2E_SCREENSHOTS set to a folder, a picture of the display is saved
there at each step.

    demo_day_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import datetime, subprocess, sys, time

from e2e_common import (check, close_main_window, drive, open_program, program_log, program_pid, program_processes,
                        program_status, require_desktop, wait_for)
from tracking_steps import clock, format_duration, heard, open_screen, received, rows, save_zone, \
    screenshot, sign_in_for_screenshots, start_tracking, status_tag, xdotool

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
TRACKED_WITH_INPUT = 180  # seconds of the scenario, not a limit on the program


def countdown_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Countdown Overlay$"],
                           capture_output=True, text=True)
    return bool(found.stdout.split())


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
    wait_for(lambda: status_tag(driver) == "STOPPED FOR INACTIVITY · just now", "the panel stopped by the countdown",
             timeout=30)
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
    check(wait_for(lambda: driver.shows(PROJECT), f"Analytics: {PROJECT}"), f"Analytics credits the time to {PROJECT}")
    check(not driver.shows("Website Redesign"), "and shows none of the sample projects")
    screenshot("demo-3-analytics")

    # Edit Time also counts the whole minutes of the program's day that the service does not hold:
    # a panel whose clock passed a minute the intervals fall a second short of shows that minute.
    edit_shown = format_duration(max(total, panel_seconds // 60 * 60))
    open_screen(driver, "Edit Time", "Total Time Tracked:")
    wait_for(lambda: driver.shows(f"Total Time Tracked: {edit_shown}"), f"Edit Time: {edit_shown} tracked")
    check(wait_for(lambda: driver.shows(TASK), f"Edit Time: {TASK}"), f"Edit Time lists the {TASK} task")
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

    settle_day(driver)
    before = screens(driver)
    screenshot("demo-6-before-restart")
    again = restart(driver, standin, home)
    try:
        after = {}

        def same():
            after.update(screens(again))
            return after == before
        try:
            wait_for(same, "every screen as before the restart", timeout=60)
        except TimeoutError:
            print("before:", before, "\nafter:", after)
            raise
        check(True, "after a restart of the program and the stand-in, Analytics, Edit Time, My Requests"
                    " and Settings show what they showed before")
        check("Sample data" not in after["analytics"] and "Sample data" not in after["edit_time"],
              "and no sample stands in for the day")
        screenshot("demo-7-after-restart")
    finally:
        again.close()

    with open(program_log(home), errors="replace") as log:
        lines = [line.rstrip() for line in log]
    failures = [line for line in lines if "❌" in line]
    check(not failures, f"neither run printed a failure line: {failures[:5]}")
    for noise, most in (("Using token from legacy sync service storage", 4), ("Screen recording paused", 0),
                        ("end_current_session called but no active session", 0)):
        said = sum(noise in line for line in lines)
        check(said <= most, f"{noise!r} said {said} times over both runs (at most {most})")


def settle_day(driver):
    """A time zone saved in Settings and two leave requests filed, through the screens' own fields."""
    # A zone whose date is still the day just tracked, so that day stays today on Edit Time.
    save_zone(driver, "India" if datetime.datetime.now(datetime.timezone.utc).hour < 12 else "Argentina")

    for days_ahead, remark in ((9, "Family visit"), (10, "Moving house")):
        day = (datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=days_ahead)).date().isoformat()
        open_screen(driver, "My Requests", "Requested On")
        driver.click("//button[normalize-space()='Create Request']", "Create Request")
        driver.click("//button[@id='leave-date']", "the date field")
        cell = f"//*[@data-day='{day}']//button"
        for _ in range(3):
            if driver.find(cell):
                break
            driver.click("//button[contains(translate(@aria-label, 'NM', 'nm'), 'next month')]", "the next month")
        driver.click(cell, day)
        driver.type("//textarea[@placeholder='Add Remark here']", remark)
        driver.click("//button[@type='submit'][normalize-space()='Create Leave']", "Create Leave")
        wait_for(lambda: driver.shows("Leave request submitted successfully!"), "the filed request")
        wait_for(lambda: driver.shows(remark), f"the request {remark!r} in the list")


def screens(driver):
    """What Analytics (day), Edit Time (today), My Requests and Settings show, as text."""
    main = "return document.querySelector('main').innerText;"
    shown = {}
    open_screen(driver, "Analytics", "Project Contributions")
    wait_for(lambda: driver.shows("TOTAL TIME TRACKED") or driver.shows("Total Time Tracked"), "the overview")
    wait_for(lambda: driver.shows(PROJECT), "the day's project")
    shown["analytics"] = driver.script(main)
    open_screen(driver, "Edit Time", "Total Time Tracked:")
    wait_for(lambda: driver.shows(TASK), "the day's task")
    shown["edit_time"] = driver.script(main)
    open_screen(driver, "My Requests", "Requested On")
    wait_for(lambda: driver.shows("Moving house"), "the filed requests")
    shown["requests"] = driver.script(main)
    open_screen(driver, "Settings", "My Profile")
    wait_for(lambda: driver.script("const e = document.getElementById('profile-name'); return e && e.value;"),
             "the loaded profile")
    # The saved zone by its offset: the picker's flag is the page's memory of the row chosen, not a setting.
    shown["settings"] = driver.script("return document.getElementById('profile-name').value + ' | ' +"
                                      " (/GMT[+-][0-9:]+/.exec(document.getElementById('timezone').innerText) || [''])[0];")
    return shown


def restart(driver, standin, home):
    """Closes the window as a person does and starts the stand-in and the program again in the same home."""
    pid = program_pid(driver)
    check(close_main_window(home), "the main window is asked to close")
    wait_for(lambda: not program_processes.running(pid), "the program to end", timeout=120)
    driver.close()
    standin.down()
    standin.up()
    driver = open_program(program, standin, home, DEMO_ENV)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the restored sign-in", timeout=120)
    return driver


# As scripts/run starts it: the update check asks the stand-in (no update), no browser host registered
# (its program is not part of the build).
DEMO_ENV = {"VELKORIN_UPDATE_ENDPOINT": lambda service: service + "/releases/latest.json", "ENABLE_NATIVE_MESSAGING": "0"}
sys.exit(drive(program, standin_program, run, env=DEMO_ENV,
               standin_args=["--screenshot-minutes", "1", "--idle-timeout-minutes", "2"]))
