#!/usr/bin/env python3
"""kill -9 of the real program while it tracks, before the first minute closes and again a few minutes
into a run, each followed by a restart in the same home: the open interval's progress, written every
10 s, comes back as a stored interval, so the kill costs at most about 10 s of work, and after the
restart the stored intervals, the day's row and the panel's figure agree within a second.

    kill_interval_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, signal, sys, time

from e2e_common import (check, open_program, private_home, program_pid, program_processes, require_desktop,
                        sign_in, verdict, wait_for)
from tracking_steps import clock, rows, start_tracking

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

PROJECT, TASK = "Website Relaunch", "Layout"
LAYOUT = "Hope you have an awesome day ahead!"
# The progress is written every 10 s of tracked time; with slack for a busy machine.
LOST_S = 13
# What the day's row and the panel may differ from the intervals by after the restart: the recovered
# seconds since the page's last save are rounded, as the intervals' lengths are.
AGREE_S = 1
# Seconds tracked before each kill: inside the first minute, then a few minutes in.
ROUNDS = (35, 150)


def signed_in(driver):
    wait_for(lambda: driver.shows(LAYOUT) or driver.shows("Welcome Back"), "the page after the start")
    if not driver.shows(LAYOUT):
        sign_in(driver)
        wait_for(lambda: driver.shows(LAYOUT), "the signed-in layout")


def kill(driver):
    pid = program_pid(driver)
    family = program_processes.tree(pid)
    os.kill(pid, signal.SIGKILL)
    wait_for(lambda: not any(program_processes.running(p) for p in family), "the program and its web processes to end")
    driver.close()


def stored_seconds(home):
    return rows(home, "SELECT IFNULL(SUM(interval_duration), 0) AS s FROM activity_intervals")[0]["s"]


def day_row_seconds(home):
    found = rows(home, "SELECT total_seconds - break_seconds AS s FROM daily_time_totals")
    return sum(r["s"] for r in found)


def main():
    with private_home(standin_program) as (standin, home):
        def body():
            driver = open_program(program, standin, home)
            try:
                signed_in(driver)
                before = 0
                for number, seconds in enumerate(ROUNDS, 1):
                    start_tracking(driver, PROJECT, TASK)
                    started = time.time()
                    time.sleep(max(0.0, started + seconds - time.time()))
                    shown = clock(driver)
                    tracked = shown - before
                    kill(driver)
                    print(f"round {number}: killed {time.time() - started:.1f} s into tracking, "
                          f"the panel at {shown} s")

                    driver = open_program(program, standin, home)
                    signed_in(driver)
                    wait_for(lambda: clock(driver) >= 0, "the panel's figure")
                    stored, day, panel = stored_seconds(home), day_row_seconds(home), clock(driver)
                    print(f"round {number}: after the restart {stored} s stored, {day} s in the day's row, "
                          f"{panel} s on the panel")
                    check(stored - before >= tracked - LOST_S,
                          f"the kill cost at most about 10 s ({stored - before} s of {tracked} s stored)")
                    check(abs(day - stored) <= AGREE_S, f"the day's row ({day} s) agrees with the intervals ({stored} s)")
                    check(abs(panel - stored) <= AGREE_S, f"the panel ({panel} s) agrees with the intervals ({stored} s)")
                    check(rows(home, "SELECT COUNT(*) AS n FROM open_interval")[0]["n"] == 0,
                          "the recovered progress is gone")
                    before = stored
            finally:
                driver.close()
        return verdict(body, home)


sys.exit(main())
