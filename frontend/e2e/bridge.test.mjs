// Web pages against the program's browser bridge: any page in the user's
// browser can make it send a request to a loopback port. Chromium posts
// message lines to the bridge from an http://127.0.0.1 page and from a file://
// page with fetch(…, {mode: "no-cors"}); the bridge (run alone by
// velkorin-bridge-harness, wired as the program wires it, with a signed-in
// user who is tracking) must store nothing and leave the registry as it was.
// A client speaking the line protocol then sends the same lines and is served,
// which shows the pages' lines would have been stored had they run.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { connect, createServer as createTcpServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath, pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { CHROMIUM, STEP_DEADLINE_MS } from "./harness.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const HARNESS = process.env.VELKORIN_BRIDGE_HARNESS || join(root, "../build/tools/bridge-harness/velkorin-bridge-harness");

const FORGED_LINES = [
  { event: "register_extension", browser: "Chrome", extension_id: "ponmlkjihgfedcbaponmlkjihgfedcba" },
  { event: "activity_data", payload: { event_type: "visit_started", url: "https://forged.example/", page_title: "Forged" } },
  { event: "login", payload: { user_id: "42" } },
]
  .map((message) => JSON.stringify(message))
  .join("\n");

let work;
let bridge;
let pageServer;
let browser;

/** A port free now, for the bridge to bind. */
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createTcpServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/**
 * Starts the harness on a port free a moment ago; another program (a test
 * beside this one) may take it first, and then a new port is tried.
 */
async function startBridgeOnFreePort(folder) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await startBridge(folder, await freePort());
    } catch (error) {
      if (attempt === 5 || !/cannot be bound/.test(error.message)) throw error;
    }
  }
}

/** Starts the harness; resolves once its endpoint listens. */
function startBridge(folder, port) {
  if (!existsSync(HARNESS)) throw new Error(`${HARNESS} is missing: build the target velkorin-bridge-harness first`);
  const child = spawn(HARNESS, [folder, String(port)], { stdio: ["pipe", "pipe", "pipe"] });
  const log = [];
  createInterface({ input: child.stderr }).on("line", (line) => log.push(line));
  const replies = [];
  const waiting = [];
  const ready = new Promise((resolve, reject) => {
    child.once("error", reject);
    // "close" comes once its output is read to the end, so the log holds why it ended.
    child.once("close", (code) => reject(new Error(`the bridge harness ended with ${code}: ${log.join("\n")}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      if (line === `listening ${port}`) resolve();
      else if (line.startsWith('{"browser_events"')) (waiting.shift() ?? ((r) => replies.push(r)))(JSON.parse(line));
    });
  });
  /** What the bridge has stored and registered so far. */
  const report = () =>
    new Promise((resolve) => {
      waiting.push(resolve);
      child.stdin.write("report\n");
    });
  return ready.then(() => ({ child, port, log, report }));
}

/** A page that posts the forged lines to the bridge and tells how the fetch ended. */
function attackPage(port) {
  return `<!doctype html><title>Any page</title><script>
window.outcome = fetch("http://127.0.0.1:${port}/", { method: "POST", mode: "no-cors", body: ${JSON.stringify(FORGED_LINES + "\n")} })
  .then(() => "answered", (error) => "failed: " + error.message);
</script>`;
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "velkorin-bridge-e2e-"));
  bridge = await startBridgeOnFreePort(join(work, "home"));
  pageServer = createServer((request, response) => {
    response.writeHead(200, { "content-type": "text/html" });
    response.end(attackPage(bridge.port));
  });
  await new Promise((resolve) => pageServer.listen(0, "127.0.0.1", resolve));
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
});

after(async () => {
  await browser?.close();
  pageServer?.close();
  if (bridge) {
    bridge.child.removeAllListeners("close");
    bridge.child.stdin.end();
    bridge.child.kill("SIGTERM");
  }
  if (work) rmSync(work, { recursive: true, force: true });
});

test("pages that post to the bridge run nothing; the line protocol still works", async () => {
  const before = await bridge.report();
  assert.deepEqual(before, { browser_events: 0, registry: "", sessions_started: 0 });

  const filePage = join(work, "attack.html");
  writeFileSync(filePage, attackPage(bridge.port));
  const pages = [`http://127.0.0.1:${pageServer.address().port}/`, pathToFileURL(filePage).href];
  for (const url of pages) {
    const page = await browser.newPage();
    page.setDefaultTimeout(STEP_DEADLINE_MS);
    await page.goto(url);
    const outcome = await page.evaluate(() => window.outcome);
    assert.match(outcome, /^failed/, `${url}: the bridge closes the connection without an answer`);
    await page.close();
  }
  // Both requests reached the bridge and were turned away at their request line.
  const refused = bridge.log.filter((line) => line.includes("an HTTP request is no bridge message: POST / HTTP/1.1"));
  assert.equal(refused.length, pages.length, bridge.log.join("\n"));
  assert.deepEqual(await bridge.report(), before, "nothing stored, registered or started");

  // The same lines from a client that speaks the protocol are served.
  const replies = await new Promise((resolve, reject) => {
    const socket = connect(bridge.port, "127.0.0.1");
    const lines = [];
    createInterface({ input: socket }).on("line", (line) => {
      lines.push(line);
      if (lines.length === 4) {
        socket.end();
        resolve(lines);
      }
    });
    socket.once("error", reject);
    socket.write(`{"event":"app_connected"}\n${FORGED_LINES}\n`);
  });
  assert.match(replies[1], /"success":true/);
  const served = await bridge.report();
  assert.equal(served.browser_events, 1);
  assert.match(served.registry, /ponmlkjihgfedcbaponmlkjihgfedcba/);
});
