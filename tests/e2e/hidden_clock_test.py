#!/usr/bin/env python3
"""The day's clock with the main window hidden to the tray, in the real
program: nothing reads the clock each second then, so the saves and the
window shown again must still find every second. Tracks, hides the window for
a minute and a half, checks the saved total kept up (a backup every 30 s),
shows the window and reads the digits at once: every second the page was
awake, by its own monotonic clock. Also checks that clock ran on with the
page hidden, in step with the wall clock (the machine did not sleep).

    hidden_clock_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import sys, time

from e2e_common import Failure, check, drive, program_status, require_desktop, sign_in, wait_for
from tracking_steps import screenshot, start_tracking

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

HIDDEN_SECONDS = 90
# The digits and the page's clocks in one script, so no driver delay falls between them.
READ = ("return [[...document.querySelectorAll('[aria-label=\"Time tracked today\"] .text-4xl')]"
        ".map(e => Number(e.textContent)), performance.now(), Date.now(), document.visibilityState];")


def reading(driver):
    digits, awake_ms, wall_ms, visibility = driver.script(READ)
    if len(digits) != 3:
        raise Failure("the panel does not show the day's clock")
    return digits[0] * 3600 + digits[1] * 60 + digits[2], awake_ms, wall_ms, visibility


def set_visible(driver, shown):
    driver.run_async("const done = arguments[arguments.length - 1];"
                     f"window.__VELKORIN__.window.{'show' if shown else 'hide'}('main').then(() => done(true));")
    wanted = "visible" if shown else "hidden"
    wait_for(lambda: driver.script("return document.visibilityState;") == wanted, f"the page {wanted}")


def saved_total(driver):
    total = driver.invoke("get_today_total_time").get("ok")
    return total if isinstance(total, int) else -1


def run(driver, _standin, _home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    start_tracking(driver, "Website Relaunch", "Layout")
    wait_for(lambda: program_status(driver) == "active", "the program tracking")
    time.sleep(2)

    before, awake_before, wall_before, _ = reading(driver)
    set_visible(driver, False)
    time.sleep(HIDDEN_SECONDS)
    # A backup every 30 s holds the total up to its moment.
    wait_for(lambda: saved_total(driver) >= before + HIDDEN_SECONDS - 30, "the saves keeping up while hidden")
    # The page's own moment of being shown: on a busy machine the reading below comes a while later.
    driver.script("document.addEventListener('visibilitychange', () => { window.__shownAt = performance.now(); },"
                  " { once: true });")
    set_visible(driver, True)
    shown, awake_after, wall_after, visibility = reading(driver)
    check(visibility == "visible", "read with the page shown")
    awake_at_show = (driver.script("return window.__shownAt;") - awake_before) / 1000
    awake = (awake_after - awake_before) / 1000
    wall = (wall_after - wall_before) / 1000
    check(abs(awake - wall) < 1, f"the page's monotonic clock ran on while hidden: {awake:.1f} s awake, {wall:.1f} s")
    # Every second up to the moment it was shown, and none the page was not awake for. Each reading
    # drops its part-second, and the digits read before hiding were up to a second old.
    check(before + awake_at_show - 1 <= shown <= before + awake + 2,
          f"shown again, the clock holds every second at once: {shown} s, {before} s + {awake_at_show:.1f} s"
          f" (read {awake - awake_at_show:.1f} s after)")
    screenshot("hidden-clock-shown-again")
    wait_for(lambda: reading(driver)[0] >= shown + 2, "the shown clock going on each second")


sys.exit(drive(program, standin_program, run))
