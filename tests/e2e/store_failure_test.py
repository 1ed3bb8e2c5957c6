#!/usr/bin/env python3
"""The real program whose local store cannot be opened (its file is a link the
store never follows), driven by WebKitWebDriver against the stand-in service:
signing in through the page's own form fails with a message that says what is
wrong and where, and the program does not run on signed in without a store.
With VELKORIN_E2E_SCREENSHOTS set to a folder, the sign-in screen with the
message is saved there as a PNG.

    store_failure_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, sys

from e2e_common import check, drive, require_desktop, sign_in, wait_for
from tracking_steps import screenshot

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

MESSAGE = "The local store could not be opened"


def run(driver, _standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows(MESSAGE), "the store's failure on the sign-in screen", timeout=60)
    screenshot("store-failure-sign-in")
    links = [os.path.join(home, ".local/share", mode, "velkorin.db") for mode in ("Velkorin", "Velkorin-Dev")]
    check(any(driver.shows(link + " is a symbolic link, which the store never follows") for link in links),
          "the sign-in screen names the store's file and what is wrong with it")
    check(driver.shows("Welcome Back") and not driver.shows("Hope you have an awesome day ahead!"),
          "the page stays on the sign-in screen")
    check(driver.invoke("is_logged_in") == {"ok": False}, "the program is not signed in")
    check(not os.path.exists(os.path.join(home, "elsewhere.db")), "nothing is written where the link points")


def break_the_store(home):
    for mode in ("Velkorin", "Velkorin-Dev"):
        folder = os.path.join(home, ".local/share", mode)
        os.makedirs(folder, mode=0o700, exist_ok=True)
        os.symlink(os.path.join(home, "elsewhere.db"), os.path.join(folder, "velkorin.db"))


sys.exit(drive(program, standin_program, run, before_start=break_the_store))
