#!/usr/bin/env python3
"""A service reply that never ends is read no further than its bound: the program runs against a proxy
that passes everything to the stand-in service but the project list, which it answers with a stream
without a size that goes on until the peer hangs up. The tracking screen says the reply is too large,
and what the proxy got out before the connection closed is the bound and what the sockets held, not
hundreds of megabytes. A screenshot of the screen is saved with VELKORIN_E2E_SCREENSHOTS.

    streamed_reply_test.py <program> <stand-in program> <built front end>   (exit 77: skipped)"""
import http.client, http.server, sys, threading, urllib.parse

from e2e_common import check, drive, require_desktop, sign_in, wait_for
from tracking_steps import screenshot

program, standin_program, frontend_dir = sys.argv[1:4]
require_desktop(frontend_dir)

STREAMED = "/api/v1/organisation/projects/currentUser"
BOUND = 16 * 1024 * 1024
# The loopback's send and receive buffers can hold a few megabytes between the proxy and the program.
MOST_SENT = 2 * BOUND
TOO_LARGE = "The service's reply is too large to read (over 16.0 MB; at most 16.0 MB is read)"
# Streamed replies by the bytes the proxy sent before the program hung up.
streamed = []


def proxy_for(standin_address):
    """A proxy on loopback in front of the stand-in; its address."""
    target = urllib.parse.urlsplit(standin_address)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def handle_any(self):
            body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            if self.path.split("?")[0] == STREAMED and self.command != "OPTIONS":
                return self.stream_endlessly()
            upstream = http.client.HTTPConnection(target.hostname, target.port, timeout=60)
            upstream.request(self.command, self.path, body or None,
                             {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")})
            reply = upstream.getresponse()
            content = reply.read()
            self.send_response(reply.status)
            for name, value in reply.getheaders():
                if name.lower() not in ("transfer-encoding", "connection", "content-length", "keep-alive"):
                    self.send_header(name, value)
            self.send_header("Content-Length", str(len(content)))
            self.end_headers()
            self.wfile.write(content)
            upstream.close()

        def stream_endlessly(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            # What a web engine would need to read it across origins, as it reads the stand-in's replies.
            if self.headers.get("Origin"):
                self.send_header("Access-Control-Allow-Origin", self.headers["Origin"])
                self.send_header("Access-Control-Allow-Credentials", "true")
            self.end_headers()
            chunk = b"10000\r\n" + b" " * 0x10000 + b"\r\n"
            sent = 0
            try:
                while sent < 64 * BOUND:  # ends a test whose peer never hangs up
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                pass
            streamed.append(sent)
            self.close_connection = True

        do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_OPTIONS = handle_any

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}"


def run(driver, standin, home):
    wait_for(lambda: driver.shows("Welcome Back"), "the sign-in screen")
    sign_in(driver)
    wait_for(lambda: driver.shows("Hope you have an awesome day ahead!"), "the signed-in layout")
    wait_for(lambda: driver.shows(TOO_LARGE), "the tracking screen saying the project list is too large")
    wait_for(lambda: streamed or None, "the streamed reply's end")
    screenshot("streamed-reply")
    check(all(sent < MOST_SENT for sent in streamed),
          f"each streamed reply ended within the bound and the sockets' buffers ({streamed} bytes, under {MOST_SENT})")
    check(driver.shows("Start Tracking"), "the tracking panel is still there")


sys.exit(drive(program, standin_program, run, env={"API_BASE_URL": proxy_for}))
