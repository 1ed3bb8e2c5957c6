#!/usr/bin/env python3
"""A local midnight while tracking, in the real program driven by WebKitWebDriver against the
stand-in service. The process zone (TZ) is the zone of Settings' time-zone picker whose midnight comes
soonest, and the wall clock is moved so that it falls inside the test: sign in through the form, choose that
zone's row in Settings and save it (the user's zone is then the process zone for the stand-in and the
screens), pick a task and start from the panel a minute before midnight, work across it, then pause,
resume, take a 30-second break and stop just after it. The day before holds what was tracked before
midnight and the new day the rest, each within 2 s: in the store's daily totals and its intervals (no
interval spans midnight, none is dated inside the pause or the break), in what the stand-in received
and what its day routes answer for each day as the screens ask them, and on Edit Time (today's total,
the week's bars of each day) and Analytics (the day, and the two days as a custom range) reached
through the sidebar.

The midnight is not waited for: the program, its web processes, the stand-in and the test's own "now" share
one wall clock, moved forward (by at most the two hours between the picker's midnights) to LEAD seconds before
that midnight as the program starts, at any real hour. The monotonic and boot-time clocks stay real.

    midnight_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import datetime, os, re, sys, time, zoneinfo

from e2e_common import Failure, button, check, drive, program_status, require_desktop, wait_for
from moved_clock import MovedClock
from tracking_steps import (break_runs_out, format_duration, interval_end, interval_start, open_screen, pick_task,
                            rows, save_zone, screenshot, shows_status, sign_in_offering_breaks, take_break, xdotool)

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["xdotool"])

PROJECT, TASK = "Website Relaunch", "Layout"
BREAK = {"name": "Stretch", "breakLength": 0.5}
# From the program's start to midnight: the sign-in, the zone saved, the task and the start, then a minute of work.
LEAD = 130
TOLERANCE = 2
UTC = datetime.timezone.utc


def picker_rows():
    """The rows of Settings' time-zone picker: (the name it shows, its zone), from the page's own table."""
    with open(os.path.join(frontend_dir, "..", "src", "zones", "zoneTable.ts")) as table:
        return re.findall(r'\["([^"]+)", "[A-Z]{2}", "([^"]+)"\]', table.read())


def soonest_midnight(after):
    """The picker's row whose zone's next local midnight comes soonest after the Unix time `after`: its
    name, its zone and that moment."""
    best = None
    for name, zone_name in picker_rows():
        zone = zoneinfo.ZoneInfo(zone_name)
        local = datetime.datetime.fromtimestamp(after, zone)
        midnight = datetime.datetime(local.year, local.month, local.day, tzinfo=zone) + datetime.timedelta(days=1)
        at = midnight.astimezone(UTC).timestamp()
        if best is None or at < best[2]:
            best = (name, zone_name, at)
    return best


ROW, ZONE, MIDNIGHT = soonest_midnight(time.time() + LEAD)
# Everything started from here on, and now(), reads the moved clock, which is LEAD seconds before that midnight.
now = MovedClock(round(MIDNIGHT - LEAD - time.time())).now
print(f"zone {ZONE} ({ROW}): midnight at {datetime.datetime.fromtimestamp(MIDNIGHT, UTC):%Y-%m-%d %H:%M:%S} UTC; "
      f"the clock moved {now() - time.time():.0f} s forward")
DAY_BEFORE = datetime.datetime.fromtimestamp(MIDNIGHT - 1, zoneinfo.ZoneInfo(ZONE)).date().isoformat()
NEW_DAY = datetime.datetime.fromtimestamp(MIDNIGHT, zoneinfo.ZoneInfo(ZONE)).date().isoformat()


def work_until(moment):
    """A key a second until the wall clock reaches `moment`."""
    while now() < moment:
        xdotool("key", "shift")
        time.sleep(max(0.0, min(1.0, moment - now())))


def press(driver, label, shown):
    """Clicks the panel's `label` button; answers the wall-clock moments just before the click and when the
    panel shows `shown`: the program made the change between them."""
    before = now()
    driver.click(button(label), label)
    shows_status(driver, shown, f"the panel showing {shown}")
    return before, now()


def within(value, low, high, what):
    check(low - TOLERANCE <= value <= high + TOLERANCE, f"{what} ({value} s, {low:.1f}-{high:.1f} s tracked)")


def seconds_of(text):
    """The seconds of a duration as the screens write it ("1m 5s", "0s")."""
    found = re.fullmatch(r"\s*(?:(\d+)h)?\s*(?:(\d+)m)?\s*(?:(\d+)s)?\s*", text or "")
    if found is None or not (text or "").strip():
        raise Failure(f"not a duration as the screens write it: {text!r}")
    h, m, sec = (int(part or 0) for part in found.groups())
    return h * 3600 + m * 60 + sec


def day_of(moment):
    return datetime.datetime.fromtimestamp(moment, zoneinfo.ZoneInfo(ZONE)).date().isoformat()


def by_day(intervals):
    """The seconds of `intervals` on each side of midnight (each ends on the day it is counted for)."""
    ends = [interval_end(i) for i in intervals]
    check(not any(end - i["interval_duration"] < MIDNIGHT - 1 and end > MIDNIGHT + 1 for i, end in zip(intervals, ends)),
          "no interval spans midnight")
    return (sum(i["interval_duration"] for i, end in zip(intervals, ends) if end <= MIDNIGHT + 1),
            sum(i["interval_duration"] for i, end in zip(intervals, ends) if end > MIDNIGHT + 1))


def dated_when_worked(intervals, pause, on_break, where):
    """No interval has work dated inside the pause or the break (both given as moments known to lie inside them)."""
    misdated = []
    for interval in intervals:
        start = interval_start(interval)
        end = start + interval["interval_duration"]
        for what, (low, high) in (("the pause", pause), ("the break", on_break)):
            if min(end, high) - max(start, low) > TOLERANCE:
                misdated.append(f"{start:.0f}-{end:.0f} inside {what} ({low:.0f}-{high:.0f})")
    check(not misdated, f"{where}: every interval is dated when its work was done, none inside the pause or the break "
                        f"{misdated}")


def run(driver, standin, home):
    # A web process that dropped the moved clock would show the real day on the screens.
    asked = now()
    page_clock = driver.script("return Date.now() / 1000;")
    answered = now()
    check(isinstance(page_clock, (int, float)) and asked - 1 <= page_clock <= answered + 1,
          f"the page reads the moved clock ({page_clock}, asked at {asked:.0f})")
    sign_in_offering_breaks(driver, standin, [BREAK])
    # The user's zone is the process zone: the stand-in groups days in it and the screens show days in it.
    save_zone(driver, ROW)
    open_screen(driver, "Tracking", PROJECT)
    pick_task(driver, PROJECT, TASK)
    started = press(driver, "Start Tracking", "TRACKING STARTED")
    check(started[1] < MIDNIGHT - 20, f"tracking starts before midnight ({MIDNIGHT - started[1]:.0f} s before)")
    work_until(MIDNIGHT + 15)
    paused = press(driver, "Pause Tracking", "TRACKING PAUSED")
    time.sleep(10)
    resumed = press(driver, "Resume Tracking", "TRACKING STARTED")
    work_until(resumed[1] + 10)
    before_break = now()
    take_break(driver, BREAK["name"], f"ON {BREAK['name'].upper()} BREAK")
    on_break_from = before_break, now()
    break_ended = break_runs_out(driver, "the break running out", timeout=BREAK["breakLength"] * 60 + 30)
    # break_runs_out looks on the monotonic clock: its moments as wall-clock ones.
    shift = now() - time.monotonic()
    break_ended = break_ended[0] + shift, break_ended[1] + shift
    shows_status(driver, "TRACKING STARTED", "the panel tracking again")
    work_until(now() + 5)
    stopped = press(driver, "Stop Tracking", "Just now")
    check(program_status(driver) == "stopped", "the program stops")

    # What each day holds, from the moments each change is known to lie between.
    before = (MIDNIGHT - started[1], MIDNIGHT - started[0])
    new_total = (stopped[0] - MIDNIGHT - (resumed[1] - paused[0]), stopped[1] - MIDNIGHT - (resumed[0] - paused[1]))
    new_break = (break_ended[0] - on_break_from[1], break_ended[1] - on_break_from[0])
    new_work = (new_total[0] - new_break[1], new_total[1] - new_break[0])
    pause = (paused[1], resumed[0])
    on_break = (on_break_from[1], break_ended[0])
    print(f"before midnight {before[0]:.1f}-{before[1]:.1f} s; after it {new_total[0]:.1f}-{new_total[1]:.1f} s "
          f"of which {new_break[0]:.1f}-{new_break[1]:.1f} s on the break")

    def days():
        found = {r["date"]: r for r in rows(home, "SELECT date, total_seconds, break_seconds FROM daily_time_totals")}
        return found if NEW_DAY in found and found[NEW_DAY]["total_seconds"] >= new_total[0] - TOLERANCE else None
    found = wait_for(days, "the new day's totals saved")
    print(f"daily totals: {found}")
    check(set(found) == {DAY_BEFORE, NEW_DAY}, f"one row for each day ({sorted(found)})")
    within(found[DAY_BEFORE]["total_seconds"], *before, f"the day before ({DAY_BEFORE}) holds what came before midnight")
    check(found[DAY_BEFORE]["break_seconds"] == 0, "the day before has no break")
    within(found[NEW_DAY]["total_seconds"], *new_total, f"the new day ({NEW_DAY}) holds the rest")
    within(found[NEW_DAY]["break_seconds"], *new_break, "the new day holds the break")

    intervals = rows(home, "SELECT id, timestamp, interval_duration, notes FROM activity_intervals")
    print(f"stored intervals: {[(i['timestamp'], i['interval_duration'], i['notes']) for i in intervals]}")
    stored_before, stored_after = by_day(intervals)
    within(stored_before, *before, "the intervals before midnight hold the day before's work")
    within(stored_after, *new_work, "the intervals after midnight hold the new day's work")
    dated_when_worked(intervals, pause, on_break, "in the store")
    screenshot("midnight-1-stopped")

    # The sync after the stop sends every interval and the break.
    unsynced = ("SELECT (SELECT COUNT(*) FROM activity_intervals WHERE synced_to_server = 0) +"
                " (SELECT COUNT(*) FROM breaks WHERE synced_to_server = 0) AS n")
    wait_for(lambda: rows(home, unsynced)[0]["n"] == 0 or None, "the intervals and the break synced", timeout=120)
    uploads = [upload for _, upload in standin.arrivals()]
    sent = [i for upload in uploads for i in upload["intervals"]]
    check(sorted(i["id"] for i in sent) == sorted(i["id"] for i in intervals),
          f"the stand-in received every stored interval once ({len(sent)} of {len(intervals)})")
    sent_before, sent_after = by_day(sent)
    within(sent_before, *before, "the intervals the stand-in received before midnight hold the day before's work")
    within(sent_after, *new_work, "those after midnight hold the new day's work")
    dated_when_worked(sent, pause, on_break, "at the stand-in")
    sent_breaks = [b for upload in uploads for b in upload.get("breaks", [])]
    check(len(sent_breaks) == 1 and day_of(sent_breaks[0]["start_time"]) == NEW_DAY,
          f"the stand-in received the break, on the new day ({sent_breaks})")
    within(sent_breaks[0]["duration_seconds"], *new_break, "the break it received lasts what was taken")

    # The stand-in's day routes, asked as the screens ask them, in the user's zone as saved.
    token = (driver.invoke("get_desktop_auth_status").get("ok") or {}).get("access_token", "")
    profile = standin.ask("/api/v1/me", token)
    check(re.fullmatch(r"GMT([+-][0-9:]+)?", profile.get("timezone", "")) is not None,
          f"the saved zone reached the stand-in as its offset ({profile.get('timezone')})")
    user_id = profile["userId"]
    for day, work, taken in ((DAY_BEFORE, before, (0, 0)), (NEW_DAY, new_work, new_break)):
        dashboard = standin.ask(f"/api/v1/logs/dashboard/{user_id}", token, range="day", type="user",
                                startDate=day, endDate=day)
        figures = dashboard["data"]["overview"]["overview"]
        print(f"dashboard {day}: {figures}")
        check("sample" not in dashboard, f"the dashboard of {day} is the user's own, no sample")
        within(figures["totalTimeTracked"], *work, f"the dashboard's {day} holds that day's work")
        within(figures["totalBreakTime"], *taken, f"the dashboard's {day} holds that day's break")
        logs = standin.ask(f"/api/v1/logs/timeline/{user_id}", token, range="day", date=day)["data"]["activityLogs"]
        print(f"timeline {day}: {[(log['start'], log['end'], log['session'], log.get('timeType')) for log in logs]}")
        check(all(log["date"] == day for log in logs), f"the timeline of {day} lists only that day's entries")
        within(sum(log["session"] for log in logs if "timeType" not in log), *work,
               f"the timeline's {day} holds that day's work")
        within(sum(log["session"] for log in logs if log.get("timeType") == "break"), *taken,
               f"the timeline's {day} holds that day's break")

    # Edit Time: today is the new day; the week shows each day's own time.
    open_screen(driver, "Edit Time", "Total Time Tracked:")
    def summary(label):
        return driver.script(f"return (/{label}: ([0-9hms ]+)/.exec(document.querySelector('main').innerText) || [])[1]"
                             " || null;")
    wait_for(lambda: driver.shows(TASK), "the new day's task on Edit Time")
    # Its total is work alone; the breaks have their own figure.
    within(seconds_of(summary("Total Time Tracked")), *new_work, f"Edit Time's today ({NEW_DAY}) holds the new day's work")
    within(seconds_of(summary("Breaks")), *new_break, f"Edit Time's today ({NEW_DAY}) holds the break")
    screenshot("midnight-2-edit-time-today")
    driver.click(button("Week"), "the week tab")
    bars = ("return [...document.querySelectorAll('button[aria-label*=\" on \"]')]"
            ".filter(b => b.title).map(b => b.title);")
    titles = wait_for(lambda: driver.script(bars) or None, "the week's bars")
    print(f"the week's bars: {titles}")

    def bar(kind, day):
        weekday = datetime.date.fromisoformat(day).strftime("%a")
        found = [t for t in titles if t.startswith(f"{kind}: ") and f"({weekday})" in t]
        return seconds_of(found[0].split(": ", 1)[1].split(" (")[0]) if found else 0
    within(bar("Computer Time", DAY_BEFORE), *before, f"Edit Time's week: {DAY_BEFORE} holds the work before midnight")
    check(bar("Break Time", DAY_BEFORE) == 0, f"Edit Time's week: {DAY_BEFORE} has no break")
    within(bar("Computer Time", NEW_DAY), *new_work, f"Edit Time's week: {NEW_DAY} holds the rest of the work")
    within(bar("Break Time", NEW_DAY), *new_break, f"Edit Time's week: {NEW_DAY} holds the break")
    screenshot("midnight-3-edit-time-week")

    # Analytics: the day is the new day; the two days as a custom range hold both.
    def card(title):
        return driver.script("const c = [...document.querySelectorAll('section[aria-label=Overview] p')]"
                             f".find(p => p.textContent.trim().toLowerCase() === {title.lower()!r});"
                             " return c ? c.nextElementSibling.textContent : null;")
    open_screen(driver, "Analytics", "Project Contributions")
    wait_for(lambda: driver.shows(PROJECT), "the new day's project on Analytics")
    new_shown = seconds_of(card("Total Time Tracked"))
    within(new_shown, *new_work, f"Analytics' day ({NEW_DAY}) holds the new day's work")
    within(seconds_of(card("Total Break Time")), *new_break, f"Analytics' day ({NEW_DAY}) holds the break")
    screenshot("midnight-4-analytics-day")
    driver.click("//button[@role='tab'][normalize-space()='Custom']", "the custom range")
    for day in (DAY_BEFORE, NEW_DAY):
        driver.click(f"//*[@data-day='{day}']//button", day)
    wait_for(lambda: driver.find("//*[@data-day]") is None, "the calendar to close")
    wait_for(lambda: card("Total Time Tracked") not in (None, format_duration(new_shown)) or None,
             "the two days' figures")
    both = seconds_of(card("Total Time Tracked"))
    within(both - new_shown, *before, f"Analytics' {DAY_BEFORE} (the two days less the new one) holds the work before midnight")
    within(seconds_of(card("Total Break Time")), *new_break, "the two days hold only the new day's break")
    screenshot("midnight-5-analytics-two-days")


sys.exit(drive(program, standin_program, run, env={"TZ": ZONE}))
