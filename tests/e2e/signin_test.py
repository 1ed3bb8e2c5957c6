#!/usr/bin/env python3
"""The real program with the built front end, driven by WebKitWebDriver against
the stand-in service: the sign-in screen, an online sign-in, the session held
in the secret store only, an offline sign-in once the service is gone, and the
sign-out.

    signin_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import json, os, re, shutil, socket, subprocess, sys, tempfile, time, urllib.error, urllib.parse, urllib.request

program, standin_program, frontend_dir = sys.argv[1:4]
EMAIL, PASSWORD = "demo@velkorin.example", "demo-password"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def skip(why):
    print("skipped:", why)
    sys.exit(77)


# The sign-in writes the session's secret store: only a throw-away one will do.
if not os.environ.get("DISPLAY") or not os.environ.get("VELKORIN_DESKTOP_SESSION"):
    skip("needs the throw-away desktop of tools/desktop-session (X display, session bus, keyring)")
for tool in ("WebKitWebDriver", "secret-tool"):
    if subprocess.call(["sh", "-c", f"command -v {tool}"], stdout=subprocess.DEVNULL) != 0:
        skip(f"needs {tool}")
index = os.path.join(frontend_dir, "index.html")
if not os.path.exists(index):
    skip("the front end is not built (frontend/dist)")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def service_origin():
    """The REST origin the built page may reach (its policy's connect-src): the
    stand-in has to answer there, or the page's own calls are refused."""
    with open(index, encoding="utf-8") as f:
        policy = re.search(r"connect-src ([^;]*);", f.read())
    origins = [o for o in (policy.group(1).split() if policy else []) if o.startswith("http://")]
    if not origins:
        raise SystemExit(f"no plain-HTTP service origin in the page policy of {index}")
    return origins[0]


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)
    print("ok:", what)


def wait_for(probe, what, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


class Standin:
    def __init__(self, port):
        self.process = subprocess.Popen([standin_program, "--port", str(port)], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        address = re.search(r"listening on (http://\S+)", self.process.stdout.readline())
        if not address:
            self.process.wait(timeout=10)
            raise OSError(f"the stand-in service did not start on port {port}")
        self.address = address.group(1)

    @staticmethod
    def start(origin):
        """On the page's service origin; when that port is taken, on any free one
        (the sign-in still runs through the program, only the page's own REST
        calls then go unanswered)."""
        try:
            return Standin(urllib.parse.urlsplit(origin).port or 80), origin
        except OSError as error:
            print(f"note: {error}; using a free port")
            standin = Standin(0)
            return standin, standin.address

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


class Driver:
    def __init__(self, env):
        self.port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._ready, "WebKitWebDriver", timeout=10)
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": program, "args": []}}}})["sessionId"]

    def _ready(self):
        try:
            self.call("GET", "/status")
            return True
        except OSError:
            return False

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=30) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            return json.load(error)["value"]

    def s(self, method, path, body=None):
        return self.call(method, f"/session/{self.session}{path}", body)

    def script(self, source):
        return self.s("POST", "/execute/sync", {"script": source, "args": []})

    def invoke(self, command, args=None):
        """A command through the page bridge, as the front end calls it: {"ok": value} or {"error": text}."""
        return self.s("POST", "/execute/async", {"script": (
            "const done = arguments[arguments.length - 1];"
            f"window.__VELKORIN__.invoke({json.dumps(command)}, {json.dumps(args or {})})"
            ".then(v => done({ok: v}), e => done({error: String(e)}));"), "args": []})

    def find(self, xpath):
        found = self.s("POST", "/elements", {"using": "xpath", "value": xpath})
        return found[0][ELEMENT] if isinstance(found, list) and found else None

    def click(self, xpath, what, unless_covered_by=None):
        """Clicks once the element is there and takes the click; a covering
        dialog is closed first with the button `unless_covered_by` names."""
        def attempt():
            element = self.find(xpath)
            if element is not None and self.s("POST", f"/element/{element}/click", {}) is None:
                return True
            cover = unless_covered_by and self.find(unless_covered_by)
            if cover:
                self.s("POST", f"/element/{cover}/click", {})
            return False
        wait_for(attempt, what)

    def type(self, xpath, text):
        element = wait_for(lambda: self.find(xpath), xpath)
        self.s("POST", f"/element/{element}/clear", {})
        self.s("POST", f"/element/{element}/value", {"text": text})

    def shows(self, text):
        # A driver error (for example while the page reloads) answers an object: not shown.
        return self.script(f"return !!document.body && document.body.innerText.includes({json.dumps(text)});") is True

    def close(self):
        try:
            self.call("DELETE", f"/session/{self.session}")
        finally:
            self.process.terminate()
            self.process.wait(timeout=10)


def stored_token():
    lookup = subprocess.run(["secret-tool", "lookup", "service", "Velkorin", "account", "offline_access_token"],
                            capture_output=True, text=True, timeout=10)
    return lookup.stdout.strip()


def files_holding(root, secret):
    needle = secret.encode()
    hits = []
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as f:
                    if needle in f.read():
                        hits.append(os.path.relpath(path, root))
            except OSError:
                pass
    return hits


def sign_in(driver):
    driver.type("//input[@id='email']", EMAIL)
    driver.type("//input[@id='password']", PASSWORD)
    driver.click("//button[@type='submit']", "the Sign in button")


def run(driver, standin):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    check(driver.shows("Welcome Back"), "first start shows the sign-in screen")

    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    check(driver.shows("Demo User"), "the online sign-in reaches the layout with the user's name")

    status = driver.invoke("get_desktop_auth_status").get("ok") or {}
    token = status.get("access_token", "")
    check(status.get("success") is True and status.get("user", {}).get("email") == EMAIL and token,
          "the session status reports the signed-in user")
    check(stored_token() == token, "the access token is in the secret store")
    page_storage = driver.script(
        "return JSON.stringify({...localStorage}) + JSON.stringify({...sessionStorage}) + document.cookie;")
    check(token not in page_storage, "the page's storage holds no token")

    # Signing out keeps the stored session and the cached profile for a later offline sign-in.
    # Without internet access the layout may show its connection-lost dialog over the page.
    driver.click("//button[@aria-label='Account menu']", "the account menu",
                 unless_covered_by="//button[normalize-space()='Continue Offline']")
    driver.click("//button[@role='menuitem'][.//span[text()='Logout']]", "Logout")
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen after the sign-out")
    check(driver.invoke("is_logged_in") == {"ok": False}, "the sign-out returns to the sign-in screen, signed out")

    standin.stop()
    refused = driver.invoke("login_desktop_offline", {"email": EMAIL, "password": "wrong-password"})
    check("Incorrect password." in refused.get("error", ""), "with the service stopped a wrong password is refused")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the layout after the offline sign-in")
    check(driver.shows("Demo User"), "with the service stopped the sign-in succeeds offline from the cached credentials")
    return token


def main():
    home = tempfile.mkdtemp(prefix="velkorin-desktop-e2e-")
    standin, origin = Standin.start(service_origin())
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"), XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               VELKORIN_AUTOMATION="1", API_BASE_URL=origin)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    driver = None
    try:
        driver = Driver(env)
        wait_for(lambda: str(driver.s("GET", "/url")).startswith("velkorin://localhost/"), "the page")
        token = run(driver, standin)
        driver.close()
        driver = None
        # Written files (local storage, the store file, caches) are complete once the program has ended.
        check(files_holding(home, token) == [], "no file of the program holds the token")
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if driver:
            driver.close()
        standin.stop()
        shutil.rmtree(home, ignore_errors=True)
    return 0


sys.exit(main())
