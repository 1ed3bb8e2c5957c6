// Serves the built page on loopback from the stand-in service, injects the
// fake bridge into every page and drives Debian's Chromium. No browser is
// downloaded.
import { spawn } from "node:child_process";
import { EventEmitter } from "node:events";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
// The stand-in's fixtures belong to its demo user.
export const DEMO = {
  password: "demo-password",
  user: {
    userId: 1001,
    employeeId: 2001,
    fullName: "Demo User",
    email: "demo@velkorin.example",
    userTimezone: "UTC",
    accessLevel: "user",
    organisation: "Demo Organisation",
    organisationId: 3001,
    organisationSettings: null,
    videoRecordingSettings: null,
  },
};

export const CHROMIUM = process.env.CHROMIUM_PATH || "/usr/bin/chromium";
// Every wait of a step (a locator, a navigation, a condition in the page)
// ends at this deadline: generous for two busy cores running the test files
// side by side, where Playwright's own 30 s is not.
export const STEP_DEADLINE_MS = 180_000;
const STANDIN = process.env.VELKORIN_STANDIN || join(root, "../build/tools/standin/velkorin-standin");

/** Starts the stand-in on a free port serving `dir`, keeping what it receives in `data`; resolves with its base address. */
function startStandin(dir, data) {
  if (!existsSync(STANDIN)) throw new Error(`${STANDIN} is missing: run scripts/build first`);
  const child = spawn(STANDIN, ["--port", "0", "--static", dir, "--data-dir", data], { stdio: ["ignore", "pipe", "inherit"] });
  // Everything it prints after its address (a password reset's code, say), for the tests to read.
  const output = new EventEmitter();
  output.lines = [];
  return new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code) => reject(new Error(`the stand-in service ended with ${code}`)));
    const lines = createInterface({ input: child.stdout });
    lines.once("line", (line) => {
      const address = /listening on (http:\/\/\S+)/.exec(line)?.[1];
      if (!address) return reject(new Error(`unexpected stand-in output: ${line}`));
      lines.on("line", (next) => {
        output.lines.push(next);
        output.emit("line", next);
      });
      resolve({ child, address, output });
    });
  });
}

async function buildFakeBridge(outDir) {
  await build({
    configFile: false,
    logLevel: "error",
    root,
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      lib: { entry: join(root, "e2e/fake-entry.ts"), formats: ["iife"], name: "VelkorinFake", fileName: () => "fake-bridge.js" },
    },
  });
  return readFileSync(join(outDir, "fake-bridge.js"), "utf8");
}

export async function startHarness() {
  if (!existsSync(join(root, "dist/index.html"))) throw new Error("frontend/dist is missing: run `npm run build` first");
  const work = mkdtempSync(join(tmpdir(), "velkorin-e2e-"));
  const fakeBridge = await buildFakeBridge(join(work, "fake"));
  const standin = await startStandin(join(root, "dist"), join(work, "standin"));
  const browser = await chromium
    .launch({
      executablePath: CHROMIUM,
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
      // Playwright starts Chromium on a fresh, empty profile folder of its own.
    })
    .catch((error) => {
      standin.child.kill("SIGTERM");
      throw error;
    });
  const baseUrl = standin.address;

  /**
   * A fresh page whose window carries the fake bridge built with `options`;
   * the bridge names the stand-in's own origin as the service, as the program
   * names the one it was started with.
   */
  async function openPage(options = {}) {
    const { context, pages, problems } = await openWindows([options]);
    return { context, page: pages[0], problems };
  }

  /**
   * One page per entry of `windows`, all in one browser context so that they
   * share local storage as the program's windows do; each carries its own
   * fake bridge built with its entry's options (its window label, say).
   */
  async function openWindows(windows) {
    const context = await browser.newContext();
    context.setDefaultTimeout(STEP_DEADLINE_MS);
    const problems = [];
    const pages = [];
    for (const options of windows) {
      const bridgeOptions = { apiBase: `${baseUrl}/api/v1`, ...options };
      const page = await context.newPage();
      await page.addInitScript(`${fakeBridge}\nVelkorinFake.installFakeBridge(${JSON.stringify(bridgeOptions)});`);
      page.on("console", (message) => {
        if (/Content Security Policy|Refused to/i.test(message.text())) problems.push(message.text());
      });
      page.on("pageerror", (error) => problems.push(String(error)));
      pages.push(page);
    }
    return { context, pages, problems };
  }

  async function stop() {
    await browser.close();
    standin.child.removeAllListeners("exit");
    standin.child.kill("SIGTERM");
    rmSync(work, { recursive: true, force: true });
  }

  /** The first line the stand-in printed (or prints within the step deadline) that matches `pattern`. */
  function standinLine(pattern) {
    const { output } = standin;
    const found = output.lines.find((line) => pattern.test(line));
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => (output.off("line", listen), reject(new Error(`the stand-in never printed ${pattern}`))), STEP_DEADLINE_MS);
      function listen(line) {
        if (!pattern.test(line)) return;
        clearTimeout(timer);
        output.off("line", listen);
        resolve(line);
      }
      output.on("line", listen);
    });
  }

  return { baseUrl, openPage, openWindows, stop, standinLine };
}
