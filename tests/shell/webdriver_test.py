#!/usr/bin/env python3
"""The real program driven by WebKitWebDriver, as end-to-end tests drive it:
with VELKORIN_AUTOMATION=1 the driver's session gets the main window, and page
calls go through the shell's access check and the dispatcher.

    webdriver_test.py <program>      (exit 77: skipped)"""
import os, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from webdriver import WebDriver, available, wait_for  # noqa: E402

program = sys.argv[1]
if not os.environ.get("DISPLAY") or not available():
    print("skipped: needs an X display and WebKitWebDriver")
    sys.exit(77)

home = tempfile.mkdtemp(prefix="velkorin-webdriver-")
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(home, "run"), VELKORIN_AUTOMATION="1")
driver = WebDriver(program, env)
try:
    try:
        wait_for(lambda: driver.url().startswith("velkorin://localhost/"), "the page")
    except TimeoutError:
        pass
    url = driver.url()
    checks = [
        (url.startswith("velkorin://localhost/"), f"page address {url!r}"),
        (driver.invoke("is_logged_in") == {"ok": False}, "is_logged_in answers false"),
        (driver.invoke("get_sync_stats") == {"error": "Command get_sync_stats not allowed by ACL"},
         "get_sync_stats is refused"),
        (driver.run_async("arguments[0](window.__VELKORIN__.window.label)") == "main", "the session has main"),
    ]
    failures = [what for ok, what in checks if not ok]
finally:
    driver.close()

for what in failures:
    print("FAILED:", what)
sys.exit(1 if failures else 0)
