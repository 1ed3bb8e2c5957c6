"""What the tracking tests share: the tracking panel as a person reads and
drives it, the tracking events the page hears, X11 input, the program's store
and the media the stand-in service received, and pictures of the display."""
import glob, json, os, shutil, sqlite3, subprocess, time

from e2e_common import button, received_media, sign_in, wait_for

# With VELKORIN_E2E_SCREENSHOTS set to a folder, `screenshot` saves the display there.
SHOTS = os.environ.get("VELKORIN_E2E_SCREENSHOTS")
# A screenshot a minute and the screen recorded, as the settings screen saves them.
RECORDING_SETTINGS = {"screenshotFrequency": 1, "blurScreenshot": False, "callTimeout": False, "timeout": 10,
                      "shiftLength": 480, "videoRecordingEnabled": True, "organizationVideoRecordingEnabled": False,
                      "videoRecordingChunkSize": "FIVE_MIN", "videoRecordingChunkMinutes": 5}
TRACKING_EVENTS = ["tracking-status", "tracking-phase", "tracking-hooks-ready", "activity-logged",
                   "screenshot-captured", "screen-recording-started"]


def interval_start(interval):
    """A closed interval is dated by its end, the tail saved at the stop by its start."""
    tail = interval["notes"] == "partial_interval_on_stop"
    return interval["timestamp"] if tail else interval["timestamp"] - interval["interval_duration"]


def interval_end(interval):
    return interval_start(interval) + interval["interval_duration"]


def status_tag(driver):
    tag = driver.script("const t = document.querySelector('[data-testid=status-tag]'); return t ? t.textContent : null;")
    return tag if isinstance(tag, str) else None


def shows_status(driver, text, what):
    wait_for(lambda: status_tag(driver) == text, what)


def clock(driver):
    """The panel's hours, minutes and seconds as seconds."""
    parts = driver.script("return [...document.querySelectorAll('[aria-label=\"Time tracked today\"] .text-4xl')]"
                          ".map(e => Number(e.textContent));")
    return parts[0] * 3600 + parts[1] * 60 + parts[2] if isinstance(parts, list) and len(parts) == 3 else -1


def pick_task(driver, project, task):
    """Picks `task` of `project` in the tracking screen's picker."""
    wait_for(lambda: driver.shows(project), "the projects")
    driver.click(f"//button[@title={project!r}]", f"the {project} project")
    # A choice the program kept from an earlier run shows as already selected.
    chosen = button(f"{task} selected")
    wait_for(lambda: driver.find(button(f"Select {task}")) or driver.find(chosen), f"the {task} task")
    if not driver.find(chosen):
        driver.click(button(f"Select {task}"), f"the {task} task")
    wait_for(lambda: driver.find(f"//h2[normalize-space(.)={task!r}]"), "the chosen task in the panel")


def take_break(driver, label, shown):
    """Starts the break labelled `label` from the panel's break chip; the panel then shows `shown`."""
    driver.click("//section[@aria-label='Tracking panel']//button[@aria-expanded]", "the break chip")
    driver.click(button(label), f"the {label} break")
    shows_status(driver, shown, "the panel on a break")


def on_break(driver):
    return driver.invoke("get_break_status").get("ok", {}).get("on_break")


def break_runs_out(driver, what, timeout):
    """Waits for the program's break to end by itself; answers the moments of the last look that found it
    open and of the first that found it over: it ended between them."""
    last_open = time.monotonic()

    def look():
        nonlocal last_open
        asked = time.monotonic()
        if on_break(driver) is False:
            return True
        last_open = asked
        return None
    wait_for(look, what, timeout=timeout)
    return last_open, time.monotonic()


def sign_in_offering_breaks(driver, standin, breaks):
    """Signs in through the form against a stand-in that offers these breaks."""
    standin.script("GET", "/api/v1/organisation/breaks/currentUser", status=200,
                   body=json.dumps({"activeBreaks": breaks}))
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")


def sign_in_for_screenshots(driver):
    """Signs in through the form against a stand-in that asks for a screenshot a minute."""
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    # The sign-in hands the profile's settings to the program just after the layout shows; waiting
    # for them lets the screenshots come up with the start itself.
    wait_for(lambda: driver.invoke("get_settings").get("ok", {}).get("screenshot_frequency") == 1,
             "the profile's screenshot frequency in the program")


def start_tracking(driver, project, task):
    """Picks the task, listens to the tracking events and starts from the panel."""
    pick_task(driver, project, task)
    listen(driver)
    driver.click(button("Start Tracking"), "Start Tracking")
    shows_status(driver, "TRACKING STARTED", "the started panel")


def coffee_break_then_stop(driver):
    """A coffee break started and ended from the panel, then the stop."""
    take_break(driver, "☕ Coffee", "ON COFFEE BREAK")
    driver.click(button("End Break"), "End Break")
    shows_status(driver, "TRACKING STARTED", "tracking again after the break")
    driver.click(button("Stop Tracking"), "Stop Tracking")
    shows_status(driver, "Just now", "the stopped panel")


def format_duration(seconds):
    """The screens' compact duration ("1h 5m 3s", "4m", "0s")."""
    h, m, s = seconds // 3600, seconds // 60 % 60, seconds % 60
    out = [f"{h}h"] * (h > 0) + [f"{m}m"] * (m > 0) + [f"{s}s"] * (s > 0 or (h == 0 and m == 0))
    return " ".join(out)


def open_screen(driver, entry, text):
    """Opens a screen through its sidebar link; it is there once it shows `text`."""
    driver.click(f"//nav//a[normalize-space()='{entry}']", f"the {entry} entry")
    wait_for(lambda: driver.shows(text), f"{entry}: {text}")


def save_zone(driver, country):
    """Chooses the row named `country` in Settings' time-zone picker and saves the profile."""
    open_screen(driver, "Settings", "My Profile")
    wait_for(lambda: driver.script("const e = document.getElementById('profile-name'); return e && e.value;"),
             "the loaded profile")
    driver.click("//button[@id='timezone']", "the time-zone picker")
    driver.type("//input[@aria-label='Search timezone']", country.lower())
    driver.click(f"//*[@role='option'][contains(., {country + ' (GMT'!r})]", country)
    driver.click("//button[@type='submit'][contains(., 'Save Changes')]", "Save Changes")
    saved = "return [...document.querySelectorAll('button')].some(b => b.innerText === 'Save Changes' && b.getAttribute('aria-disabled') === 'true');"
    wait_for(lambda: driver.script(saved) is True, "the save to finish")


def screenshot(name):
    """The whole X display as the person sees it (program windows included), when asked for and ffmpeg is there."""
    if not SHOTS or not shutil.which("ffmpeg"):
        return
    os.makedirs(SHOTS, exist_ok=True)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-i", os.environ["DISPLAY"],
                    "-frames:v", "1", os.path.join(SHOTS, f"{name}.png")], check=False, timeout=30)


def listen(driver, events=TRACKING_EVENTS):
    """Keeps every tracking event the page hears in window.__heard."""
    driver.run_async(
        "const done = arguments[arguments.length - 1];"
        "window.__heard = [];"
        f"Promise.all({json.dumps(events)}.map(name => window.__VELKORIN__.event.listen(name,"
        " e => window.__heard.push({event: e.event, payload: e.payload})))).then(() => done(true));")


def heard(driver, name):
    found = driver.script(f"return (window.__heard || []).filter(e => e.event === {json.dumps(name)}).map(e => e.payload);")
    return found if isinstance(found, list) else []


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


def received(home, suffix):
    """The media files with that suffix the stand-in service received."""
    folder = received_media(home)
    return [f for f in os.listdir(folder) if f.endswith(suffix)] if os.path.isdir(folder) else []


def rows(home, sql):
    """The rows `sql` reads from the program's store, read-only; none while there is no store."""
    paths = glob.glob(os.path.join(home, ".local/share/*/velkorin.db"))
    if not paths:
        return []
    db = sqlite3.connect(f"file:{paths[0]}?mode=ro", uri=True)
    try:
        db.row_factory = sqlite3.Row
        return [dict(r) for r in db.execute(sql).fetchall()]
    finally:
        db.close()


def store_file_alone(home, scratch):
    """The intervals and the day's rows a copy of the store file alone holds, and the size of the log beside it."""
    path = glob.glob(os.path.join(home, ".local/share/*/velkorin.db"))[0]
    log = path + "-wal"
    log_size = os.path.getsize(log) if os.path.exists(log) else 0
    copy = os.path.join(scratch, "copy.db")
    shutil.copyfile(path, copy)
    db = sqlite3.connect(f"file:{copy}?mode=ro", uri=True)
    try:
        intervals = sorted(r[0] for r in db.execute("SELECT id FROM activity_intervals"))
        days = db.execute("SELECT COUNT(*) FROM daily_time_totals").fetchone()[0]
    finally:
        db.close()
    return intervals, days, log_size
