"""What the end-to-end tests share: the checks that the throw-away desktop is
there, the stand-in service on a free port, the program's private
environment, and the sign-in through the page's own form."""
import contextlib, ctypes, ctypes.util, json, os, re, shutil, subprocess, sys, tempfile, time, urllib.parse, urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "support"), os.path.join(HERE, "..", "..", "tools")]
import program_processes  # noqa: E402
from webdriver import WebDriver, available, wait_for  # noqa: E402,F401

EMAIL, PASSWORD = "demo@velkorin.example", "demo-password"


def zone_at_noon(utc_hour):
    """A whole-hour zone whose clock reads the noon hour when UTC reads `utc_hour`."""
    offset = 12 - utc_hour
    return f"Etc/GMT{-offset:+d}" if offset else "Etc/UTC"  # these names count the offset's sign backwards


# The day's totals start again at local midnight, and a test reading them must not see that happen under
# it. So the test, the stand-in and the program run where it is about noon now, unless a test names its
# own zone (midnight and zones are tests of their own).
os.environ["TZ"] = zone_at_noon(time.gmtime().tm_hour)
time.tzset()


def skip(why):
    print("skipped:", why)
    sys.exit(77)


def require_desktop(frontend_dir, tools=()):
    """Exits 77 unless the throw-away desktop, the driver, the built front end and `tools` are there."""
    # A sign-in writes the session's secret store: only a throw-away one will do.
    if not os.environ.get("DISPLAY") or not os.environ.get("VELKORIN_DESKTOP_SESSION"):
        skip("needs the throw-away desktop of tools/desktop-session (X display, session bus, keyring)")
    if not available():
        skip("needs WebKitWebDriver")
    for tool in tools:
        if not shutil.which(tool):
            skip(f"needs {tool}")
    if not os.path.exists(os.path.join(frontend_dir, "index.html")):
        skip("the front end is not built (frontend/dist)")


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)
    print("ok:", what)


class Standin:
    """On any free port: the program tells the page which service to call."""

    def __init__(self, program, media_dir, data_dir, args=()):
        # What it keeps across its restarts goes to `data_dir`, never the user's own data folder.
        self.command = [program, "--media-dir", media_dir, "--data-dir", data_dir, *args]
        self._start("0")

    def _start(self, port):
        self.process = subprocess.Popen([*self.command, "--port", port],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = re.search(r"listening on (http://\S+)", self.process.stdout.readline())
        if not address:
            self.process.wait(timeout=10)
            raise OSError("the stand-in service did not start")
        self.address = address.group(1)

    def down(self):
        """Ends the service: nothing listens on its port until `up`. What it accepted is kept."""
        self.stop()

    def up(self):
        """The service again on the same port, media and data folders: it reads back what it kept."""
        self._start(self.address.rsplit(":", 1)[1])

    def _get(self, path):
        with urllib.request.urlopen(self.address + path, timeout=10) as reply:
            return json.load(reply)

    def ask(self, path, token, **query):
        """GET `path` with `query` as a signed-in page asks it: with the user's bearer token."""
        url = self.address + path + ("?" + urllib.parse.urlencode(query) if query else "")
        request = urllib.request.Request(url, headers={"Authorization": "Bearer " + token})
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.load(reply)

    def post(self, path, body):
        request = urllib.request.Request(self.address + path, data=json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            if reply.status != 200:
                raise Failure(f"the service refused {path}: {reply.status}")

    def script(self, method, path, **how):
        """Answers every `method` request to `path` as `how` says (status, body, delay_ms, hang, times)."""
        self.post("/standin/script", {"method": method, "path": path, **how})

    def script_uploads(self, **how):
        """Scripts the answers to every session's bulk uploads (status, body, delay_ms, hang); none: accepted."""
        self.post("/standin/desktop-activity/script", {"session_id": "*", **how})

    def requests(self, path):
        """The requests to `path` since the service last came up: method, path and the name of the form's file."""
        return [r for r in self._get("/standin/requests")["requests"] if r["path"] == path]

    def arrivals(self):
        """Every bulk upload the service accepted (and kept across its restarts), with the moment it did (Unix
        milliseconds), in arrival order. The service keeps each interval once: an upload's "intervals" are
        the ones it held for the first time, its "repeated_intervals" the ids of those it already held."""
        accepted = self._get("/standin/desktop-activity")
        return [(at, dict(upload, repeated_intervals=repeated))
                for at, upload, repeated in zip(accepted["accepted_at"], accepted["sessions"], accepted["repeated"])]

    def media(self):
        """Every media upload the service took (kept across its restarts), in arrival order: the name it was sent
        under, the moment it took it (Unix milliseconds) and whether it held that name already (a repeat, answered
        as the first time and stored no second time)."""
        return [(r["fileName"], r["at"], r["repeat"]) for r in self._get("/standin/media")["received"]]

    def uploads(self, session_id):
        """The session's bulk uploads the service accepted, in arrival order (across every time it was up)."""
        sessions = self._get("/standin/desktop-activity")["sessions"]
        return [s for s in sessions if s["session_summary"]["session_id"] == session_id]

    def uploaded_interval_ids(self, session_id):
        """The ids of the session's intervals in every bulk upload the service accepted, in arrival order."""
        return [i["id"] for s in self.uploads(session_id) for i in s["intervals"]]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


def _program_env(home, standin):
    """The program's environment: every folder inside `home`, driven by the driver, against `standin`."""
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"),
               XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), VELKORIN_AUTOMATION="1", API_BASE_URL=standin.address,
               # The internet checks ask the stand-in, as on a machine with a working network.
               VELKORIN_INTERNET_PROBES=standin.address + "/health",
               VELKORIN_NETWORK_CHECK_URL=standin.address + "/health",
               # The update check at start finds nothing listening on loopback instead of going out.
               VELKORIN_UPDATE_ENDPOINT="https://127.0.0.1:9/latest.json")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def open_program(program, standin, home, env=None):
    """Starts the program in `home` against `standin` (again, when it ran there before) and answers the
    driver once the page is there; `env` adds to the program's environment (a value may be a function
    of the stand-in's address)."""
    added = {name: value(standin.address) if callable(value) else value for name, value in (env or {}).items()}
    with open(program_log(home), "a") as log:
        driver = WebDriver(program, dict(_program_env(home, standin), **added), output=log)
    try:
        wait_for(lambda: driver.url().startswith("velkorin://localhost/"), "the page")
    except BaseException:
        driver.close()
        raise
    return driver


@contextlib.contextmanager
def private_home(standin_program, standin_args=()):
    """A fresh private home and a stand-in service that keeps the media it receives in
    `received_media(home)`; both go when the block ends. `standin_args` add to the stand-in's command."""
    home = tempfile.mkdtemp(prefix="velkorin-desktop-e2e-")
    try:
        standin = Standin(standin_program, received_media(home), os.path.join(home, "standin"), standin_args)
        try:
            yield standin, home
        finally:
            standin.stop()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def verdict(body, home):
    """Runs `body`: 0 when every check in it held, 1 (with the failure and the program's last lines
    printed) otherwise."""
    try:
        body()
    except (Failure, TimeoutError) as failure:
        print("FAILED:", failure)
        if os.path.exists(program_log(home)):
            with open(program_log(home), errors="replace") as lines:
                print("the program's last lines:", *[line.rstrip("\n") for line in lines.readlines()[-40:]],
                      sep="\n  ")
        return 1
    return 0


def drive(program, standin_program, run, after_exit=None, env=None, standin_args=(), before_start=None):
    """Runs the program in a private home against a fresh stand-in service and hands the driver to
    `run(driver, standin, home)`; `after_exit(its result, home)` then looks at what the ended program
    left behind. `before_start(home)` prepares the home before the program starts. `env` adds to the
    program's environment, `standin_args` to the stand-in's command.
    The stand-in keeps the media it receives in `received_media(home)`. The exit code: 0 when every check held, 1 otherwise."""
    with private_home(standin_program, standin_args) as (standin, home):
        def body():
            if before_start:
                before_start(home)
            driver = open_program(program, standin, home, env)
            try:
                result = run(driver, standin, home)
            finally:
                driver.close()
            if after_exit:
                after_exit(result, home)
        return verdict(body, home)


def program_pid(driver):
    """The program the driver started (its only child)."""
    found = program_processes.children(driver.process.pid)
    if len(found) != 1:
        raise Failure(f"expected the program under the driver, found {found}")
    return found[0]


def program_log(home):
    """What the program printed (standard output and error), over every start in `home`."""
    return os.path.join(home, "program.log")


def received_media(home):
    """The files the stand-in service received as media uploads."""
    return os.path.join(home, "received-media")


def sign_in(driver):
    driver.type("//input[@id='email']", EMAIL)
    driver.type("//input[@id='password']", PASSWORD)
    driver.click("//button[@type='submit']", "the Sign in button")


def account_menu_entry(driver, label):
    """Clicks the account menu's entry `label`, opening the menu first when it is not open: a dialog
    that just closed may have taken the menu with it, or may still cover it on a busy machine."""
    entry = f"//*[@role='menuitem'][.//span[text()={label!r}]]"
    wait_for(lambda: driver.find("//*[@role='dialog']") is None, "the dialog to close")

    def attempt():
        element = driver.find(entry)
        if element is None:
            driver.click("//button[@aria-label='Account menu']", "the account menu")
            try:
                element = wait_for(lambda: driver.find(entry), f"the menu entry {label}", timeout=10)
            except TimeoutError:
                return False
        return driver.s("POST", f"/element/{element}/click", {}) is None
    wait_for(attempt, label)


def button(label):
    """A button by its text or its accessible name, once it takes clicks (the tracking panel's
    buttons say aria-disabled while a change settles, and ignore a click then)."""
    return f"//button[(normalize-space(.)={label!r} or @aria-label={label!r}) and not(@aria-disabled='true')]"


def program_status(driver):
    """The program's own tracking status ("active", "paused", "stopped", ...)."""
    return driver.invoke("get_tracking_status").get("ok", {}).get("status")


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_main_window(home):
    """Asks the main window to close until the program says it heard the request: one sent on the
    throw-away desktop has been seen to go unheard, and the program shuts down once however often it
    is asked. False when no window is found or none of three requests is heard."""
    def heard():
        with open(program_log(home), errors="replace") as log:
            return "Window close requested" in log.read()
    for _ in range(3):
        if not request_close("Velkorin Desktop App"):
            return False
        try:
            return wait_for(heard, "the program hearing the close request", timeout=10)
        except TimeoutError:
            continue
    return False


def request_close(title):
    """Asks the window titled `title` to close, as a window manager's close button does; False when none is found."""
    found = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(title)}$"], capture_output=True, text=True)
    windows = [int(w) for w in found.stdout.split()]
    if not windows:
        return False
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False
    try:
        for window in windows:
            event = _Event()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
    return True
