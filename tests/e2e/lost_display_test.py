#!/usr/bin/env python3
"""The X server ended under the real program while it tracks, as when the desktop session ends or a
Ctrl+C reaches the whole process group of a desktop started for it: the program ends the way a close
does. Tracking's stop stores the minute under way, the final sync delivers it, the day's totals are
saved and the session ended, the lock and port files go, and the store file alone, copied without its
log, holds the day.

    lost_display_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, subprocess, sys, time

from e2e_common import (check, open_program, private_home, program_log, program_pid, program_processes,
                        require_desktop, sign_in, verdict, wait_for)
from tracking_steps import rows, start_tracking, store_file_alone

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["Xvfb", "matchbox-window-manager"])

PROJECT, TASK = "Website Relaunch", "Layout"
LAYOUT = "Hope you have an awesome day ahead!"


class Desktop:
    """An X server and a window manager of the test's own, which the test can end."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp"], pass_fds=(write,),
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        self.manager = subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"],
                                        env=dict(os.environ, DISPLAY=self.display),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def end(self):
        for process in (self.server, self.manager):
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=10)


def log_text(home):
    with open(program_log(home), errors="replace") as log:
        return log.read()


def main():
    with private_home(standin_program) as (standin, home):
        desktop = Desktop()

        def body():
            driver = open_program(program, standin, home, env={"DISPLAY": desktop.display})
            try:
                wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
                sign_in(driver)
                wait_for(lambda: driver.shows(LAYOUT), "the signed-in layout")
                start_tracking(driver, PROJECT, TASK)
                time.sleep(15)  # inside the first minute: the only interval is the one the exit stores
                pid = program_pid(driver)
                family = program_processes.tree(pid)
                desktop.end()
                wait_for(lambda: not any(program_processes.running(p) for p in family),
                         "the program and its web processes to end", timeout=60)
            finally:
                driver.close()

            said = log_text(home)
            for line in ("🔄 Display lost - preparing graceful shutdown...", "✅ Final sync completed: App ready for shutdown",
                         "✅ Graceful shutdown completed", "📊 Ending logger session...", "✅ Cleanup completed"):
                check(line in said, f"the program says {line!r}")
            runtime = os.path.join(home, "run/velkorin")
            check(not os.path.exists(os.path.join(runtime, "velkorin_app_instance.lock")), "the lock file is gone")
            check(not os.path.exists(os.path.join(runtime, "velkorin_port.txt")), "the port file is gone")

            intervals = rows(home, "SELECT id, notes, synced_to_server FROM activity_intervals")
            check(any(i["notes"] == "partial_interval_on_stop" for i in intervals),
                  f"tracking's stop stored the minute under way ({intervals})")
            check(all(i["synced_to_server"] == 1 for i in intervals), "the final sync delivered every interval")
            delivered = {i["id"] for _, upload in standin.arrivals() for i in upload["intervals"]}
            check({i["id"] for i in intervals} <= delivered, "the service holds every interval")
            check(rows(home, "SELECT COUNT(*) AS n FROM session_summaries WHERE end_time IS NOT NULL")[0]["n"] >= 1,
                  "the session is ended")

            alone, days, log_size = store_file_alone(home, home)
            check(log_size == 0, f"the store's log is folded into the store file ({log_size} bytes left)")
            check(alone == sorted(i["id"] for i in intervals) and days >= 1,
                  "the store file alone holds the day's intervals and totals")
        try:
            return verdict(body, home)
        finally:
            desktop.end()


sys.exit(main())
