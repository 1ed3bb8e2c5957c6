#!/usr/bin/env python3
"""The real program driven by WebKitWebDriver, as end-to-end tests drive it:
with VELKORIN_AUTOMATION=1 the driver's session gets the main window, and page
calls go through the shell's access check and the dispatcher.

    webdriver_test.py <program>      (exit 77: skipped)"""
import json, os, socket, subprocess, sys, tempfile, time, urllib.request

program = sys.argv[1]
if not os.environ.get("DISPLAY") or subprocess.call(["sh", "-c", "command -v WebKitWebDriver"],
                                                     stdout=subprocess.DEVNULL) != 0:
    print("skipped: needs an X display and WebKitWebDriver")
    sys.exit(77)

with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
home = tempfile.mkdtemp(prefix="velkorin-webdriver-")
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"), VELKORIN_AUTOMATION="1")
driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def call(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=30) as response:
            return json.load(response)["value"]
    except urllib.error.HTTPError as error:
        return json.load(error)["value"]


def run_async(session, script):
    return call("POST", f"/session/{session}/execute/async", {"script": script, "args": []})


failures = []
try:
    for _ in range(100):
        try:
            call("GET", "/status")
            break
        except OSError:
            time.sleep(0.05)
    session = call("POST", "/session", {"capabilities": {"alwaysMatch": {
        "webkitgtk:browserOptions": {"binary": program, "args": []}}}})["sessionId"]
    deadline = time.time() + 20
    url = ""
    while time.time() < deadline and not url.startswith("velkorin://localhost/"):
        url = call("GET", f"/session/{session}/url") or ""
        time.sleep(0.1)
    invoke = ("const done = arguments[0]; window.__VELKORIN__.invoke(%s)"
              ".then(v => done({ok: v}), e => done({error: e}));")
    checks = [
        (url.startswith("velkorin://localhost/"), f"page address {url!r}"),
        (run_async(session, invoke % "'is_logged_in'") == {"ok": False}, "is_logged_in answers false"),
        (run_async(session, invoke % "'get_sync_stats'") == {"error": "Command get_sync_stats not allowed by ACL"},
         "get_sync_stats is refused"),
        (run_async(session, "arguments[0](window.__VELKORIN__.window.label)") == "main", "the session has main"),
    ]
    failures = [what for ok, what in checks if not ok]
    call("DELETE", f"/session/{session}")
finally:
    driver.terminate()
    driver.wait(timeout=10)

for what in failures:
    print("FAILED:", what)
sys.exit(1 if failures else 0)
