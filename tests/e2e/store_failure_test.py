#!/usr/bin/env python3
"""The real program whose local store fails, driven by WebKitWebDriver against
the stand-in service. A store that cannot be opened (its file is a link the
store never follows, or a file stands where its data folder should be): the
window comes up all the same, and the sign-in screen says so before anyone signs in;
signing in through the page's own form fails with a message that says what is
wrong and where, the keyring keeps no token, tracking is refused with the same
reason, and the program does not run on signed in without a store. A data
folder reached through a link (the user's own arrangement, above the program's
folder) is no failure: the sign-in works and the day is stored there. A disk
that fills while tracking (the data folder
on a small file system of its own, where the machine lets the test mount one):
the storage-full message shows on every screen until a write succeeds again,
and the day's total is saved then. With VELKORIN_E2E_SCREENSHOTS set to a
folder, the screens with the messages are saved there as PNGs.

    store_failure_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, subprocess, sys, time

from e2e_common import check, drive, program_status, require_desktop, sign_in, wait_for
from tracking_steps import rows, screenshot, start_tracking

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

MESSAGE = "The local store could not be opened"


def notice(driver, testid):
    """The text of the store's message shown above the screen (`testid`: storage-full or store-unavailable), if any."""
    text = driver.script(f"const a = document.querySelector('[data-testid={testid}]'); return a ? a.textContent : null;")
    return text if isinstance(text, str) else None


def keyring_token():
    """The access token the desktop's keyring holds for the program, if any."""
    found = subprocess.run(["secret-tool", "lookup", "service", "Velkorin", "account", "offline_access_token"],
                           capture_output=True, text=True, check=False)
    return found.stdout or None


MODES = ("Velkorin", "Velkorin-Dev")


def link_the_store(home):
    for mode in MODES:
        folder = os.path.join(data_folder(home), mode)
        os.makedirs(folder, mode=0o700, exist_ok=True)
        os.symlink(os.path.join(home, "elsewhere.db"), os.path.join(folder, "velkorin.db"))


IN_THE_WAY = "a file where the program's data folder should be\n"


def file_in_place_of_the_data_folder(home):
    os.makedirs(data_folder(home), mode=0o700)
    for mode in MODES:
        with open(os.path.join(data_folder(home), mode), "w") as file:
            file.write(IN_THE_WAY)


def file_left_as_it_was(home):
    paths = [os.path.join(data_folder(home), mode) for mode in MODES]
    return all(os.path.isfile(path) and open(path).read() == IN_THE_WAY for path in paths)


# Each way the store cannot be opened: how the home is broken before the start, the reason the
# notice gives (for a mode's data folder), and what must be left as it was.
BROKEN_STORES = [
    ("store-failure", link_the_store,
     lambda folder: os.path.join(folder, "velkorin.db") + " is a symbolic link, which the store never follows",
     ("nothing is written where the link points", lambda home: not os.path.exists(os.path.join(home, "elsewhere.db")))),
    ("data-folder-a-file", file_in_place_of_the_data_folder,
     lambda folder: f"cannot open {folder}: Not a directory",
     ("the file in the folder's place is left as it was", file_left_as_it_was)),
]


def refused_everything(name, why, left_alone):
    """The run against a store broken as `name` says: `why(folder)` is the reason for a mode's data folder."""
    def run(driver, _standin, home):
        wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
        reason = [why(os.path.join(data_folder(home), mode)) for mode in MODES]
        wait_for(lambda: (notice(driver, "store-unavailable") or "").startswith(MESSAGE),
                 "the store's failure said on the sign-in screen before signing in", timeout=60)
        check(any(r in notice(driver, "store-unavailable") for r in reason),
              "the notice names the store's folder or file and why")
        screenshot(f"{name}-start")
        sign_in(driver)
        # Said twice then: above the screen, and by the form as its answer.
        wait_for(lambda: driver.script(f"return document.body.innerText.split({MESSAGE!r}).length - 1;") >= 2,
                 "the sign-in refused with the store's failure", timeout=60)
        screenshot(f"{name}-sign-in")
        check(any(driver.shows(r) for r in reason), "the sign-in screen names what is wrong and where")
        check(driver.shows("Welcome Back") and not driver.shows("Hope you have an awesome day ahead!"),
              "the page stays on the sign-in screen")
        check(driver.invoke("is_logged_in") == {"ok": False}, "the program is not signed in")
        check(keyring_token() is None, "the keyring holds no token")
        started = driver.invoke("start_tracking_users_activity")
        check(started.get("error", "").startswith(MESSAGE), f"tracking is refused with the reason ({started})")
        check(program_status(driver) != "active", "nothing tracks")
        what, holds = left_alone
        check(holds(home), what)
    return run


def link_the_data_folder(home):
    """The data folder lives elsewhere and is reached through a link, as the user arranged it."""
    elsewhere = os.path.join(home, "other-disk", "share")
    os.makedirs(elsewhere, mode=0o700)
    os.makedirs(os.path.join(home, ".local"), mode=0o700, exist_ok=True)
    os.symlink(elsewhere, os.path.join(home, ".local/share"))


def linked_data_folder(driver, _standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    check(notice(driver, "store-unavailable") is None, "no store failure is shown")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    check(keyring_token() is not None, "the keyring holds the sign-in")
    start_tracking(driver, "Website Relaunch", "Layout")
    # The page saves the day's total every 30 s.
    wait_for(lambda: any(r["total_seconds"] > 0 for r in rows(home, "SELECT total_seconds FROM daily_time_totals")),
             "the day's total stored", timeout=120)
    stores = [os.path.join(home, "other-disk/share", mode, "velkorin.db") for mode in ("Velkorin", "Velkorin-Dev")]
    check(any(os.path.isfile(store) for store in stores), "the store is where the link leads")


STORAGE_FULL = "Storage full: the disk has no room for tracked activity."
mounted = []  # the homes whose data folder is a small file system of its own


def data_folder(home):
    return os.path.join(home, ".local/share")


def small_data_disk(home):
    """Puts the program's data folder on a file system of 32 MB, where the machine lets the test mount one."""
    os.makedirs(data_folder(home), mode=0o700, exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=32m,mode=0700", "tmpfs", data_folder(home)],
                      stderr=subprocess.DEVNULL, check=False).returncode == 0:
        mounted.append(home)


def fill(path):
    """Writes `path` until the disk has no room left, to the last byte."""
    for size in (65536, 1):
        with open(path, "ab", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * size)
            except OSError:
                pass


def run_full_disk(driver, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    start_tracking(driver, "Website Relaunch", "Layout")
    filler = os.path.join(data_folder(home), "filler")
    fill(filler)
    # The page saves the day's total every 30 s and the first interval closes after a minute.
    wait_for(lambda: (notice(driver, "storage-full") or "").startswith(STORAGE_FULL), "the storage-full message", timeout=120)
    check(not driver.shows("Failed to backend operation"), "no generic failure is shown")
    screenshot("storage-full-tracking")
    driver.click("//a[@href='/settings']", "the Settings link")
    wait_for(lambda: driver.script("const e = document.getElementById('profile-name'); return !!(e && e.value);"),
             "the settings screen with the profile")
    check((notice(driver, "storage-full") or "").startswith(STORAGE_FULL), "the storage-full message on the settings screen")
    screenshot("storage-full-settings")
    os.remove(filler)
    freed = int(time.time())
    wait_for(lambda: notice(driver, "storage-full") is None, "the message gone once a write succeeded again", timeout=120)
    saved = rows(home, "SELECT total_seconds, updated_at FROM daily_time_totals")
    check(len(saved) == 1 and saved[0]["total_seconds"] > 0 and saved[0]["updated_at"] >= freed,
          f"the day's total saved once the disk had room again ({saved}, room from {freed})")


def full_disk(driver, _standin, home):
    if home not in mounted:
        print("skipped: the full disk (no file system of its own can be mounted here)")
        return
    try:
        run_full_disk(driver, home)
    finally:
        # Lazily: the program still holds its files there until the driver ends it.
        subprocess.run(["umount", "-l", data_folder(home)], stderr=subprocess.DEVNULL, check=False)


failed = 0
for name, breaking, why, left_alone in BROKEN_STORES:
    print(f"== {name}")
    failed = failed or drive(program, standin_program, refused_everything(name, why, left_alone), before_start=breaking)
failed = failed or drive(program, standin_program, linked_data_folder, before_start=link_the_data_folder)
sys.exit(failed or drive(program, standin_program, full_disk, before_start=small_data_disk))
