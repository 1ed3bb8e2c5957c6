#!/usr/bin/env python3
"""The real program's insight and help screens against the stand-in service's
recent week of the demo user, reached through the sidebar: analytics with its
panels, the screenshots, the requests with the leave form's checks, the day's
timeline with a time adjustment sent through its form, and help. With
VELKORIN_SCREENSHOTS set, a picture of each screen is written there.

    insights_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import os, subprocess, sys, urllib.request
from datetime import datetime, timezone

from e2e_common import button, check, drive, require_desktop, sign_in, wait_for

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)
SHOTS = os.environ.get("VELKORIN_SCREENSHOTS")


def picture(driver, name):
    if not SHOTS:
        return
    os.makedirs(SHOTS, exist_ok=True)
    # The whole throw-away display, as a person would see the window.
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "x11grab", "-i", os.environ["DISPLAY"], "-frames:v", "1",
                    os.path.join(SHOTS, f"window-{name}.png")], check=False, timeout=30)


def upload_chunk(standin):
    """A recording chunk sent as the program sends one: its raw H.264 stream under its structured name."""
    with open(os.path.join(os.path.dirname(__file__), "..", "fixtures", "media", "clip.h264"), "rb") as f:
        chunk = f.read()
    boundary = "chunk-boundary"
    body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; "
            f"filename=\"3001/1001/2026-03-02/3001_1001_1_20260302_101500_recording.h264\"\r\n"
            f"Content-Type: video/h264\r\n\r\n").encode() + chunk + f"\r\n--{boundary}--\r\n".encode()
    request = urllib.request.Request(standin.address + "/api/v1/media/upload", data=body, headers={
        "Authorization": "Bearer a.b.c", "Content-Type": f"multipart/form-data; boundary={boundary}"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        check(reply.status == 201, "the stand-in takes the chunk")


def shades_at_centre():
    """How many different colours (coarsely) the middle of the display shows, where the player's picture is."""
    grab = subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-i", os.environ["DISPLAY"], "-frames:v", "1",
                           "-vf", "crop=iw/4:ih/4,scale=64:36", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          capture_output=True, check=True, timeout=30).stdout
    return len({tuple(v >> 5 for v in grab[i:i + 3]) for i in range(0, len(grab), 3)})


def open_screen(driver, entry, text):
    driver.click(f"//nav//a[normalize-space()='{entry}']", f"the {entry} entry")
    try:
        wait_for(lambda: driver.shows(text), f"{entry}: {text}")
    except TimeoutError:
        print("the page reads:", driver.script("return document.body.innerText;"))
        picture(driver, f"failed-{entry}")
        raise


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")

    open_screen(driver, "Analytics", "Project Contributions")
    for text in ("Website Redesign", "Productivity Tracking", "Activity Summary", "Top used Productive Websites & Applications"):
        wait_for(lambda: driver.shows(text), text)
    check(True, "analytics shows the day's dashboard with every panel")
    picture(driver, "analytics")

    open_screen(driver, "My Screenshots", "Screenshots")
    wait_for(lambda: driver.shows("3 Screenshots"), "a group of screenshots")
    check(wait_for(lambda: driver.shows("Google Chrome (Screen 2)"), "a screenshot's title"),
          "screenshots are titled by application and screen")
    picture(driver, "snapshots")
    upload_chunk(standin)
    driver.click(button("Screen Recordings"), "the recordings tab")
    # The stand-in files a received chunk at the moment it arrived, in the demo user's zone (UTC): within
    # the hour of the service's two recordings of the day (10:00 and 10:05) it joins their group.
    if datetime.now(timezone.utc).hour == 10:
        wait_for(lambda: driver.shows("3 Recordings"), "the recordings grouped by hour")
    else:
        wait_for(lambda: driver.shows("2 Recordings") and driver.shows("1 Recording"), "the recordings grouped by hour")
    check(True, "the recordings tab lists the service's recordings and the one it received")
    # Both previews are drawn from the videos themselves: the sample's and the received chunk's lengths.
    wait_for(lambda: driver.shows("· 0:06") and driver.shows("· 0:01"), "the recordings' lengths")
    check(not driver.script("return document.body.innerText.includes('REC');"), "no live-recording badge")
    picture(driver, "recordings")
    driver.click("//figure[.//span[normalize-space()='· 0:01']]//button[starts-with(@aria-label, 'Play the recording of ')]",
                 "the received recording")
    wait_for(lambda: driver.script("const v = document.querySelector('[role=dialog] video'); return v && v.readyState >= 2;"),
             "the recording's first frame in the player")
    check(len(driver.script("return [...document.querySelectorAll('[role=dialog] button')]"
                            ".filter((b) => /close/i.test(b.getAttribute('aria-label') || '')).map((b) => 1);")) == 1,
          "the player has one close button")
    check(shades_at_centre() > 4, "the player shows a drawn frame, not a blank box")
    picture(driver, "player")
    driver.click("//div[@role='dialog']//button[@aria-label='Close']", "the player's close")
    wait_for(lambda: not driver.find("//div[@role='dialog']"), "the player closed")

    open_screen(driver, "My Requests", "Client call during lunch")
    driver.click(button("Create Request"), "Create Request")
    driver.click(button("Create Leave"), "Create Leave")
    wait_for(lambda: driver.shows("Please select a valid date."), "the date check")
    check(True, "the leave form refuses a request without a date")
    picture(driver, "leave-form")
    driver.click("//button[@aria-label='Close']", "the dialog's close cross")

    open_screen(driver, "Edit Time", "Total Time Tracked:")
    wait_for(lambda: driver.find("//button[starts-with(@aria-label, 'Block from')]"), "the day's timeline")
    check(not driver.shows("Active Now"), "the last activity is the day's last tracked end, not a fixed text")
    picture(driver, "edit-time")
    # The week's first untracked stretch lies wholly in the past, whatever the hour.
    driver.click(button("Week"), "the week tab")
    wait_for(lambda: driver.find("//button[starts-with(@aria-label, 'Computer Time on ')]"), "the week's bars")
    driver.click(button("Edit Time"), "the Edit Time button of the untracked stretch")
    wait_for(lambda: driver.shows("Original: 12:30 PM – 1:15 PM"), "the adjustment form")
    # The form opens on as much of the stretch as the profile lets one request be: its first 15 minutes.
    wait_for(lambda: driver.shows("Requested: 12:30 PM – 12:45 PM (15m)"), "the stretch within the limit")
    driver.click("//button[@aria-label='Project Name']", "the project list")
    # The picker offers the user's own projects, those of the tracking screen.
    driver.click("//li[normalize-space()='Customer Support']", "Customer Support")
    driver.click("//button[@aria-label='Task Name']", "the task list")
    driver.click("//li[normalize-space()='Ticket triage']", "Ticket triage")
    picture(driver, "adjustment-form")
    driver.click(button("Submit Request"), "Submit Request")
    wait_for(lambda: driver.shows("Time adjustment request submitted successfully!"), "the confirmation")
    open_screen(driver, "My Requests", "Requested On")
    wait_for(lambda: driver.shows("Range: 12:30 PM – 12:45 PM"), "the filed adjustment in the list")
    check(wait_for(lambda: driver.shows("Duration 15m"), "the adjustment's duration"),
          "the list gives the duration the form requested")
    check(True, "a time adjustment sent from the form reaches the service and lists as a request")

    open_screen(driver, "Help", "Time Tracking")
    check(wait_for(lambda: driver.shows("Is it possible for you to provide services on any tech stack we want?"),
                   "help's questions"), "help lists its questions")
    picture(driver, "help")


sys.exit(drive(program, standin_program, run))
