"""A small client of WebKitWebDriver for the tests that drive the real program:
with VELKORIN_AUTOMATION=1 in its environment the driver's session gets the
program's main window, and page calls go through the shell's access check and
the dispatcher."""
import contextlib, json, os, shutil, signal, socket, subprocess, sys, time, urllib.error, urllib.request

sys.path.append(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import program_processes  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
SESSION_TRIES = 3
# The element's box in the window, whether it is disabled, what the page has at its centre and where the focus is.
LAYOUT_SCRIPT = """
const e = document.evaluate(XPATH, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
if (!e) return "no such element now";
const r = e.getBoundingClientRect();
const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
const name = (n) => n ? n.tagName + " " + JSON.stringify((n.textContent || "").trim().slice(0, 60)) : "nothing";
return `at ${[r.left, r.top, r.width, r.height].map(Math.round)} in ${innerWidth}x${innerHeight}, `
  + `disabled ${!!e.disabled}, at its centre ${top === e || e.contains(top) ? "itself" : name(top)}, `
  + `focus on ${name(document.activeElement)}`;
"""


def available():
    return shutil.which("WebKitWebDriver") is not None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(probe, what, timeout=60):
    """The probe's first truthy answer; TimeoutError after `timeout` seconds (the default is meant
    for a busy two-core machine: only a failing wait lasts that long)."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out waiting for {what}")
        time.sleep(0.1)


class WebDriver:
    """Starts the driver and a session running `program` with `env`; what they print goes to `output`."""

    def __init__(self, program, env, output=subprocess.DEVNULL):
        # The driver picks a free port for the program's automation server, which the program binds a
        # moment later. On a busy machine another process can take the port in between ("Failed to start
        # remote inspector server … Address already in use"), and the session never comes. Such a start
        # is ended, program and all, and made again.
        for attempt in range(1, SESSION_TRIES + 1):
            try:
                self._start(program, env, output)
                return
            except (OSError, KeyError) as failure:
                self._end_start()
                if attempt == SESSION_TRIES:
                    raise
                print(f"the driver's session did not come ({failure!r}); starting again", file=sys.stderr)
            except BaseException:
                self._end_start()
                raise

    def _start(self, program, env, output):
        self.process = None
        self.port = free_port()
        self.process = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=env,
                                        stdout=output, stderr=output)
        wait_for(self._ready, "WebKitWebDriver", timeout=10)
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": program, "args": []}}}})["sessionId"]

    def _end_start(self):
        """Ends the program a start left under the driver (as a close would), then the driver."""
        if self.process is None:
            return
        started = program_processes.children(self.process.pid)
        for pid in started:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGTERM)
        try:
            wait_for(lambda: not any(map(program_processes.running, started)), "the program to end", timeout=30)
        except TimeoutError:
            for pid in started:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
        self._stop_driver()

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
        """A call within the session."""
        return self.call(method, f"/session/{self.session}{path}", body)

    def url(self):
        return str(self.s("GET", "/url"))

    def script(self, source):
        return self.s("POST", "/execute/sync", {"script": source, "args": []})

    def run_async(self, source):
        return self.s("POST", "/execute/async", {"script": source, "args": []})

    def reload(self):
        """Loads the page again, as F5 would, and answers once the new page is there. The old page still
        answers scripts a moment after the reload is asked for, so it carries a mark that the new one lacks."""
        self.script("window.__beforeReload = true; setTimeout(() => location.reload(), 0); return true;")
        wait_for(lambda: self.script("return window.__beforeReload === undefined;") is True, "the page to load again")

    def invoke(self, command, args=None):
        """A command through the page bridge, as the front end calls it: {"ok": value} or {"error": text}."""
        return self.run_async(
            "const done = arguments[arguments.length - 1];"
            f"window.__VELKORIN__.invoke({json.dumps(command)}, {json.dumps(args or {})})"
            ".then(v => done({ok: v}), e => done({error: String(e)}));")

    def find(self, xpath):
        found = self.s("POST", "/elements", {"using": "xpath", "value": xpath})
        return found[0][ELEMENT] if isinstance(found, list) and found else None

    def click(self, xpath, what):
        """Clicks once the element is there and takes the click; a click that never lands names the
        driver's last refusal (an element in the way, say)."""
        refusal = ["no such element"]

        def attempt():
            element = self.find(xpath)
            if element is None:
                return False
            answer = self.s("POST", f"/element/{element}/click", {})
            if answer is None:
                return True
            refusal[0] = f"{answer.get('error')}: {answer.get('message')}" if isinstance(answer, dict) else answer
            return False
        try:
            wait_for(attempt, what)
        except TimeoutError as timeout:
            raise TimeoutError(f"{timeout} (last refused: {refusal[0]}; {self._layout_of(xpath)})") from None

    def _layout_of(self, xpath):
        """Where the element stands in the window and what the page has at its centre: why a click is refused."""
        return self.script(LAYOUT_SCRIPT.replace("XPATH", json.dumps(xpath)))

    def type(self, xpath, text):
        element = wait_for(lambda: self.find(xpath), xpath)
        self.s("POST", f"/element/{element}/clear", {})
        self.s("POST", f"/element/{element}/value", {"text": text})

    def shows(self, text):
        # A driver error (for example while the page reloads) answers an object: not shown.
        return self.script(f"return !!document.body && document.body.innerText.includes({json.dumps(text)});") is True

    def _stop_driver(self):
        self.process.terminate()
        self.process.wait(timeout=10)

    def close(self):
        """Ends the session (the program closes) and the driver; once closed, nothing."""
        if self.process.poll() is not None:
            return
        try:
            self.call("DELETE", f"/session/{self.session}")
        finally:
            self._stop_driver()
