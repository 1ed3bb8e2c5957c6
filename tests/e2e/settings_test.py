#!/usr/bin/env python3
"""The settings screen in the real program against the stand-in service: a
changed name and time zone saved through the screen's own fields and read
back after the page loads again, launch at sign-in switched on through its
switch (the autostart entry appears and the switch reads it back), the update
check answering an unreachable release server, and the debug tools menu's
result window.

    settings_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)
With VELKORIN_E2E_SCREENSHOTS set to a folder, the screens are saved there."""
import json, os, subprocess, sys

from e2e_common import account_menu_entry, check, drive, require_desktop, sign_in, wait_for

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)
SHOTS = os.environ.get("VELKORIN_E2E_SCREENSHOTS")


def shot(name):
    """The whole display as a PNG, window frame and all."""
    if SHOTS:
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", os.environ["DISPLAY"],
                        "-frames:v", "1", os.path.join(SHOTS, name + ".png")], check=False, timeout=30)


# Whether the settings' scroll area has come to the Update section: its top, or as far as the area goes.
SCROLLED_TO_UPDATE = """
const section = document.getElementById("update");
const area = section && section.closest(".overflow-y-auto");
if (!area) return false;
const top = section.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop;
return Math.abs(area.scrollTop - Math.min(top, area.scrollHeight - area.clientHeight)) < 2;
"""


def value_of(driver, element_id):
    return driver.script(f"const e = document.getElementById({json.dumps(element_id)}); return e ? e.value : null;")


def attribute(driver, element_id, name):
    return driver.script(
        f"const e = document.getElementById({json.dumps(element_id)}); return e ? e.getAttribute({json.dumps(name)}) : null;")


def open_settings(driver):
    driver.click("//a[@href='/settings']", "the Settings entry")
    wait_for(lambda: value_of(driver, "profile-name"), "the loaded profile")


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    open_settings(driver)
    check(value_of(driver, "profile-name") == "Demo User", "the settings screen shows the profile's name")
    wait_for(lambda: attribute(driver, "launch-at-signin", "disabled") is None, "the autostart answer")
    shot("settings")

    # The profile, through its own fields.
    driver.type("//input[@id='profile-name']", "Demo Renamed")
    driver.click("//button[@id='timezone']", "the time-zone picker")
    driver.type("//input[@aria-label='Search timezone']", "india")
    shot("settings-timezone")
    driver.click("//*[@role='option'][contains(., 'India')]", "India")
    check("India (GMT+5:30)" in driver.script("return document.getElementById('timezone').innerText;"),
          "the picker shows the chosen zone by name, with India's offset from the zone data")
    driver.click("//button[@type='submit'][contains(., 'Save Changes')]", "Save Changes")
    saved = "return [...document.querySelectorAll('button')].some(b => b.innerText === 'Save Changes' && b.getAttribute('aria-disabled') === 'true');"
    wait_for(lambda: driver.script(saved) is True, "the save to finish")
    # The save's toast slides in over the switch below a moment later, and a click as it comes lands
    # on the toast: a person clicks the switch once it shows again.
    toast = "//li[contains(., 'Your profile was saved.')]"
    wait_for(lambda: driver.find(toast), "the save's toast")
    wait_for(lambda: driver.find(toast) is None, "the save's toast to go")

    # Launch at sign-in, through its switch.
    driver.click("//button[@id='launch-at-signin']", "the Launch at sign-in switch")
    wait_for(lambda: attribute(driver, "launch-at-signin", "aria-checked") == "true", "the switch to turn on")
    entry = os.path.join(home, ".config", "autostart", "velkorin.desktop")
    check(wait_for(lambda: os.path.exists(entry), "the autostart entry"), "switching on writes the autostart entry")

    # Read back after the page loads again.
    driver.reload()
    wait_for(lambda: driver.shows("My Profile") or driver.shows("Hope you have an awesome day ahead!"), "the page again")
    if not driver.shows("My Profile"):
        open_settings(driver)
    check(wait_for(lambda: value_of(driver, "profile-name") == "Demo Renamed", "the saved name"),
          "the saved name is read back from the service")
    check(wait_for(lambda: attribute(driver, "launch-at-signin", "aria-checked") == "true", "the autostart state"),
          "launch at sign-in reads back as on from the autostart entry")
    token = (driver.invoke("get_desktop_auth_status").get("ok") or {}).get("access_token", "")
    check(standin.ask("/api/v1/me", token).get("timezone") == "GMT+5:30",
          "the chosen zone was sent as its offset text")
    shot("settings-saved")

    # The update section asks the updater, whose address here has nothing listening.
    driver.click("//button[normalize-space()='Update']", "the Update section")
    # The section is scrolled to smoothly; a click while it moves stops the scroll where the click
    # leaves it, which can be with the button under the scroll area's edge.
    wait_for(lambda: driver.script(SCROLLED_TO_UPDATE) is True, "the scroll to the Update section")
    driver.click("//button[normalize-space()='Check for Updates']", "Check for Updates")
    check(wait_for(lambda: driver.shows("Network error. Please check your internet connection."), "the check's answer"),
          "a failed update check shows the updater's error")
    shot("settings-update")

    # The debug tools menu and its result window.
    driver.click("//button[@aria-label='Account menu']", "the account menu")
    wait_for(lambda: driver.shows("Sync Timestamps"), "the debug tools")
    shot("debug-menu")
    account_menu_entry(driver, "Environment Variables")
    wait_for(lambda: driver.shows("ENVIRONMENT VARIABLES DEBUG"), "the result window")
    check(wait_for(lambda: driver.shows("Environment Variables - Debug Results"), "the result's title"),
          "a debug entry shows its result in the result window")
    shot("debug-result")
    driver.click("//button[contains(., 'Close Window')]", "Close Window")
    account_menu_entry(driver, "Sync Timestamps")
    wait_for(lambda: driver.shows("SYNC TIMESTAMP DEBUG"), "the sync timestamps report")
    check(wait_for(lambda: driver.shows("Sync Timestamps - Debug Results"), "the report's title"),
          "a sync entry shows its report in the result window")
    check(wait_for(lambda: driver.shows("In-memory queues: removed"), "the report's last line"),
          "the report reaches its last line")
    shot("debug-sync-timestamps")

    # Switching off removes the entry again.
    driver.click("//button[contains(., 'Close Window')]", "Close Window")
    driver.script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));")
    driver.click("//button[@id='launch-at-signin']", "the Launch at sign-in switch")
    wait_for(lambda: attribute(driver, "launch-at-signin", "aria-checked") == "false", "the switch to turn off")
    check(wait_for(lambda: not os.path.exists(entry), "the entry to go"), "switching off removes the autostart entry")


sys.exit(drive(program, standin_program, run))
