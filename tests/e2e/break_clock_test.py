#!/usr/bin/env python3
"""A break lasts its real time whatever the wall clock says, in the real program driven by
WebKitWebDriver against the stand-in service: sign in through the form, pick a task and start from the
panel, take a 30-second break and set the page's wall clock forward two hours a few seconds into it,
then take it again with the clock an hour behind. Each time the panel stays on the break, counting
down, until its 30 s are up, then ends it and tracks again; the program's break rows and the day's
break seconds hold the real 30 s of each. With VELKORIN_E2E_SCREENSHOTS set to a folder, the display
after the clock was set and at the end is saved there as a PNG.

    break_clock_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import datetime, sys, time

from e2e_common import button, check, drive, program_status, require_desktop, wait_for
from tracking_steps import (break_runs_out, on_break, rows, screenshot, shows_status, sign_in_offering_breaks,
                            start_tracking, status_tag, take_break)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

PROJECT, TASK = "Website Relaunch", "Layout"
# The organisation's only break, short enough to run out within the test (its length is in minutes).
BREAK = {"name": "Stretch", "breakLength": 0.5}
LENGTH = BREAK["breakLength"] * 60
ON_BREAK = f"ON {BREAK['name'].upper()} BREAK"
TOLERANCE = 3
HOUR = 3600

# The page's wall clock set a number of seconds away from the true time, as a clock set by hand or by time
# sync moves it; its monotonic clock goes on untouched.
SET_CLOCK = """
const Real = window.__realDate ??= Date;
window.__shift = %d * 1000;
window.Date = class extends Real {
  constructor(...args) { if (args.length === 0) super(Real.now() + window.__shift); else super(...args); }
  static now() { return Real.now() + window.__shift; }
};
return new Date().toString();
"""


def within_day(seconds):
    """`seconds`, shortened so the local date stays the same (a new day is another road)."""
    now = datetime.datetime.now()
    midnight = now.replace(hour=0, minute=0, second=0, microsecond=0)
    room = (midnight + datetime.timedelta(days=1) - now).total_seconds() - 600 if seconds > 0 \
        else (now - midnight).total_seconds() - 600
    return seconds if abs(seconds) <= room else (room if seconds > 0 else -room)


def day_break_seconds(driver):
    found = driver.invoke("get_today_break_time_cmd").get("ok")
    return found if isinstance(found, int) else -1


def break_with_clock_set(driver, shift, name):
    """Takes the break, sets the page's wall clock `shift` seconds from the true time 5 s into it and waits for the
    panel to end it; answers the shortest and longest it can have lasted (from the moments around its
    start to those around the end the program reported)."""
    before = time.monotonic()
    take_break(driver, BREAK["name"], ON_BREAK)
    began = before, time.monotonic()
    time.sleep(5)
    print(f"{name}: the page's clock now reads {driver.script(SET_CLOCK % int(within_day(shift)))}")
    time.sleep(10)
    check(status_tag(driver) == ON_BREAK and on_break(driver) is True,
          f"the break goes on after the clock was {name}")
    chip = driver.script("return document.querySelector(\"section[aria-label='Tracking panel'] button[aria-expanded]\")"
                         ".textContent;")
    check(isinstance(chip, str) and "(00:00:" in chip and "(00:00:00)" not in chip,
          f"the chip counts the break's real seconds down after the clock was {name} ({chip!r})")
    screenshot(f"break-clock-{name.replace(' ', '-')}")
    ended = break_runs_out(driver, f"the break running out after the clock was {name}", timeout=LENGTH + 30)
    shortest, longest = ended[0] - began[1], ended[1] - began[0]
    check(shortest <= LENGTH + TOLERANCE and longest >= LENGTH - TOLERANCE,
          f"the break ends at its {LENGTH:.0f} s after the clock was {name} ({shortest:.1f}-{longest:.1f} s)")
    shows_status(driver, "TRACKING STARTED", f"the panel tracking again after the break ({name})")
    check(program_status(driver) == "active", f"the program tracks again after the break ({name})")


def run(driver, standin, home):
    sign_in_offering_breaks(driver, standin, [BREAK])
    start_tracking(driver, PROJECT, TASK)
    time.sleep(3)

    break_with_clock_set(driver, 2 * HOUR, "set forward")
    break_with_clock_set(driver, -HOUR, "set back")

    breaks = rows(home, "SELECT duration_seconds FROM breaks ORDER BY start_time")
    print(f"stored breaks: {[b['duration_seconds'] for b in breaks]} s")
    check(len(breaks) == 2 and all(abs(b["duration_seconds"] - LENGTH) <= TOLERANCE for b in breaks),
          f"each stored break lasted its {LENGTH:.0f} s")
    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")
    # The stop saves the day's totals.
    least = 2 * (LENGTH - TOLERANCE)
    counted = wait_for(lambda: day_break_seconds(driver) if day_break_seconds(driver) >= least else None,
                       f"the day's break seconds reaching the two breaks' {2 * LENGTH:.0f} s")
    check(counted <= 2 * (LENGTH + TOLERANCE),
          f"the day's break seconds are the two breaks' real {2 * LENGTH:.0f} s ({counted} s)")
    screenshot("break-clock-end")


sys.exit(drive(program, standin_program, run))
