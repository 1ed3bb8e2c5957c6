#!/usr/bin/env python3
"""The program's local zone is the process's TZ, as the page's is: started with TZ naming a zone whose
date differs from the system's (UTC) at the time of the run, the program tracks a few seconds from the
panel and stops. The stored interval's offset and local time, the session's dated identifier and the
day's row of totals all read as the page reads the same moments. First, the page reads the offsets of zones
whose rules changed after the web engine's own zone table was made as the machine does.

    zone_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import sys, time, zoneinfo
from datetime import datetime, timezone

from e2e_common import button, check, drive, require_desktop, sign_in, wait_for
from tracking_steps import pick_task, rows, shows_status, xdotool

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
# A zone whose date is not UTC's now (neither keeps summer time): UTC+14 from 10:00 UTC, UTC-11 before 11:00.
ZONE = "Pacific/Kiritimati" if time.gmtime().tm_hour >= 11 else "Pacific/Pago_Pago"


def page_local(driver, unix_seconds):
    """The page's local date and time of a moment ("YYYY-MM-DDTHH:MM:SS") and its offset ("+14:00")."""
    return driver.script(
        f"const d = new Date({int(unix_seconds)} * 1000), p = n => String(n).padStart(2, '0');"
        "const o = -d.getTimezoneOffset(), a = Math.abs(o);"
        "return [`${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:"
        "${p(d.getMinutes())}:${p(d.getSeconds())}`, `${o < 0 ? '-' : '+'}${p(Math.floor(a / 60))}:${p(a % 60)}`];",
    )


# Zones whose rules changed after the web engine's own table was made, at moments where that table is an
# hour off: the page reads them as the machine does.
CHANGED_ZONES = [("Pacific/Fiji", "2026-12-25T12:00"), ("America/Mexico_City", "2026-07-01T12:00"),
                 ("America/Nuuk", "2026-01-15T12:00"), ("Africa/Cairo", "2026-07-01T12:00"),
                 ("America/Asuncion", "2026-07-01T12:00"), ("Asia/Almaty", "2026-07-01T12:00")]


def machine_offset(zone, moment):
    """The machine's offset of `zone` at `moment` as the page writes it ("GMT+12:00", "GMT")."""
    offset = int(moment.astimezone(zoneinfo.ZoneInfo(zone)).utcoffset().total_seconds()) // 60
    sign, offset = ("-" if offset < 0 else "+"), abs(offset)
    return f"GMT{sign}{offset // 60:02d}:{offset % 60:02d}" if offset else "GMT"


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    for zone, at in CHANGED_ZONES:
        moment = datetime.fromisoformat(at).replace(tzinfo=timezone.utc)
        shown = driver.script(
            f"return new Intl.DateTimeFormat('en-US', {{timeZone: '{zone}', timeZoneName: 'longOffset'}})"
            f".formatToParts(new Date({int(moment.timestamp())} * 1000)).find(p => p.type === 'timeZoneName').value;")
        check(shown == machine_offset(zone, moment),
              f"the page's offset of {zone} at {at} UTC is the machine's ({shown}, the machine {machine_offset(zone, moment)})")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    pick_task(driver, PROJECT, TASK)
    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")
    for _ in range(5):
        xdotool("key", "shift")
        time.sleep(1)
    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")

    tail = rows(home, "SELECT utc_timestamp, local_timestamp, timezone FROM activity_intervals")
    check(len(tail) == 1, f"the tail is stored ({tail})")
    local, offset = page_local(driver, datetime.fromisoformat(tail[0]["utc_timestamp"]).timestamp())
    check(tail[0]["timezone"] == offset, f"its offset is the page's ({tail[0]['timezone']}, the page {offset})")
    check(tail[0]["local_timestamp"][:19] == local and tail[0]["local_timestamp"].endswith(offset),
          f"its local time is the page's ({tail[0]['local_timestamp']}, the page {local}{offset})")
    # The stored start is the end less the counted whole seconds, so it may sit a second either side of the
    # moment the session was named at.
    session = rows(home, "SELECT session_id, start_time FROM session_summaries")[0]
    named = [page_local(driver, session["start_time"] + d)[0] for d in (-1, 0, 1)]
    check(any(session["session_id"].startswith(s[:10].replace("-", "") + "_" + s[11:].replace(":", "")) for s in named),
          f"the session is named by the page's local time of its start ({session['session_id']}, the page {named[1]} ±1 s)")
    saved = wait_for(lambda: rows(home, "SELECT date, updated_at FROM daily_time_totals WHERE total_seconds > 0")
                     or None, "the day's totals saved")
    day, _ = page_local(driver, saved[0]["updated_at"])
    check(saved[0]["date"] == day[:10], f"the day's row is the page's day ({saved[0]['date']}, the page {day[:10]})")


sys.exit(drive(program, standin_program, run, env={"TZ": ZONE}))
