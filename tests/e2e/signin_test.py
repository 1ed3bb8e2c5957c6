#!/usr/bin/env python3
"""The real program with the built front end, driven by WebKitWebDriver against
the stand-in service: the sign-in screen, sign-in replies with an empty access
token, a user id that is no number or a size too large to read refused with nothing
kept, an online sign-in that leaves the program holding the user although the
service sends only part of the organisation's settings, the page calling the
service the program was started with, the session held in the secret store
only, an offline sign-in once the service is gone, the connection-lost dialog
closing by itself once it is back, and the sign-out. The public internet probes
point nowhere, as on a network that blocks public sites: the service answering
is what makes the program online.

    signin_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import glob, json, os, sqlite3, subprocess, sys, time

from e2e_common import EMAIL, PASSWORD, account_menu_entry, check, drive, require_desktop, sign_in, wait_for

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir, tools=["secret-tool"])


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


def shared_entries(root):
    """Files and folders below `root` that the group or others may use, and how many were seen."""
    shared, seen = [], 0
    for folder, folders, names in os.walk(root):
        for name in folders + names:
            mode = os.lstat(os.path.join(folder, name)).st_mode
            seen += 1
            if mode & 0o077:
                shared.append(f"{os.path.relpath(os.path.join(folder, name), root)} {mode & 0o777:o}")
    return shared, seen


def daily_rows(home):
    """The program's daily-totals rows: (user id, organisation id, seconds)."""
    rows = []
    for path in glob.glob(os.path.join(home, ".local/share/*/velkorin.db")):
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            rows += db.execute("SELECT user_id, org_id, total_seconds FROM daily_time_totals").fetchall()
    return rows


def refused_sign_ins(driver, standin):
    """Sign-in replies that name no usable session sign nobody in, say why on the form and leave
    nothing to sign in with offline: an empty access token, a user id that is no number, and a
    reply too large to read (which is no network fault). Where the machine has no default route
    the web engine counts itself offline; the service's answer is told all the same."""
    now = int(time.time())

    def reply(**change):
        return json.dumps({"accessToken": "eyJ.a.b", "refreshToken": "refresh", "expiresIn": 3600,
                           "tokenExpiry": {"accessToken": now + 3600, "refreshToken": now + 86400},
                           "user": {"userId": 1001, "organisationId": 3001, "fullName": "Demo User", "email": EMAIL},
                           **change})
    invalid = "The server's sign-in reply was incomplete or invalid, so you were not signed in."
    unreadable = "The service's reply could not be read, so you were not signed in."
    for what, body, shown in [("an empty access token", reply(accessToken=""), invalid),
                              ("a user id that is no number",
                               reply(user={"userId": "abc", "organisationId": 3001, "email": EMAIL}), invalid),
                              ("a 20 MB reply", " " * (20 << 20), unreadable)]:
        standin.script("POST", "/api/v1/auth/login/desktop", status=200, times=1, body=body)
        sign_in(driver)
        check(wait_for(lambda: driver.shows(shown), "the refusal on the form"),
              f"the sign-in form says the reply with {what} was refused: {shown}")
        check(not driver.shows("Unable to reach the server"), f"the reply with {what} is not blamed on the network")
        check(driver.shows("Welcome Back") and not driver.shows("Hope you have an awesome day ahead!"),
              f"the reply with {what} leaves the sign-in form, not the layout")
        check(driver.invoke("is_logged_in") == {"ok": False}, f"the reply with {what} signs nobody into the program")
        check(stored_token() == "", f"the reply with {what} stores no token")
        offline = driver.invoke("test_force_offline_login", {"email": EMAIL, "password": PASSWORD})
        check("No cached session found" in offline.get("error", ""), f"the reply with {what} leaves no offline sign-in")


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    check(driver.shows("Welcome Back"), "first start shows the sign-in screen")

    refused_sign_ins(driver, standin)
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    check(wait_for(lambda: driver.shows("Demo User"), "the user's name"),
          "the online sign-in reaches the layout with the user's name")

    status = driver.invoke("get_desktop_auth_status").get("ok") or {}
    token = status.get("access_token", "")
    check(status.get("success") is True and status.get("user", {}).get("email") == EMAIL and token,
          "the session status reports the signed-in user")

    # The service sent only part of the organisation's settings; the program holds the user all the same.
    settings = status["user"].get("organisationSettings") or {}
    check("isArchived" not in settings, "the service's sign-in reply carries partial organisation settings")
    check(driver.invoke("is_logged_in") == {"ok": True}, "the program holds the signed-in user")
    check(driver.invoke("save_current_session_time", {"seconds": 77, "breakSeconds": 5}) == {"ok": None},
          "the day's totals are saved")
    check(("1001", "3001", 77) in daily_rows(home), "the day's totals are written for the user and organisation")

    # The page's requests reach the service the program was started with, made by the program (which
    # reads a reply no further than its bound), never by the web engine.
    # (The attendance heartbeat follows every online sign-in.)
    check(wait_for(lambda: standin.requests("/api/v1/logs/attendance/heartbeat") or None, "the page's heartbeat"),
          "the page's REST calls reach the service of API_BASE_URL")
    api = f"{standin.address}/api/v1/"
    fetched = driver.script(
        f"return performance.getEntriesByType('resource').filter(e => e.name.startsWith({json.dumps(api)})).length;")
    check(fetched == 0, f"the web engine fetched nothing from the service itself ({fetched} requests)")
    check(stored_token() == token, "the access token is in the secret store")
    page_storage = driver.script(
        "return JSON.stringify({...localStorage}) + JSON.stringify({...sessionStorage}) + document.cookie;")
    check(token not in page_storage, "the page's storage holds no token")

    # Nothing answers the public probes, but the service does.
    online = driver.invoke("test_network_status").get("ok") or {}
    check(online.get("is_online") is True and online.get("api_reachable") is True,
          "with the public probes unanswered the program counts as online while its service answers")
    check(wait_for(lambda: driver.shows("Customer Support") and driver.shows("Website Relaunch"), "the projects"),
          "the tracking screen lists the service's projects")
    check(not driver.shows("Connection Lost"), "the layout shows no connection-lost dialog")
    webview = glob.glob(os.path.join(home, ".local/share/*/webview"))
    shared, seen = shared_entries(webview[0]) if webview else (["no webview folder"], 0)
    if shared:
        print("  shared:", ", ".join(shared[:10]), flush=True)
    check(shared == [] and seen > 0, "the web view's storage is the user's alone while the program runs")

    # Signing out keeps the stored session and the cached profile for a later offline sign-in.
    account_menu_entry(driver, "Logout")
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen after the sign-out")
    check(driver.invoke("is_logged_in") == {"ok": False}, "the sign-out returns to the sign-in screen, signed out")

    standin.stop()
    refused = driver.invoke("login_desktop_offline", {"email": EMAIL, "password": "wrong-password"})
    check("Incorrect password." in refused.get("error", ""), "with the service stopped a wrong password is refused")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the layout after the offline sign-in")
    check(wait_for(lambda: driver.shows("Demo User"), "the user's name after the offline sign-in"),
          "with the service stopped the sign-in succeeds offline from the cached credentials")

    # The page's network check finds the service gone, and its return.
    dialog = "//*[@role='dialog'][.//*[text()='Connection Lost']]"
    check(wait_for(lambda: driver.find(dialog), "the connection-lost dialog", timeout=90),
          "offline, the layout says the connection is lost")
    standin.up()
    check(wait_for(lambda: driver.find(dialog) is None, "the dialog to close", timeout=90),
          "the connection-lost dialog closes by itself once the service answers again")
    return token


def no_file_holds(token, home):
    # Written files (local storage, the store file, caches) are complete once the program has ended.
    check(files_holding(home, token) == [], "no file of the program holds the token")


NOWHERE = "http://127.0.0.1:1/"
sys.exit(drive(program, standin_program, run, after_exit=no_file_holds,
               env={"VELKORIN_INTERNET_PROBES": NOWHERE, "VELKORIN_NETWORK_CHECK_URL": NOWHERE}))
