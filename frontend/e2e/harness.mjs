// Serves the built page on loopback, injects the fake bridge into every page
// and drives Debian's Chromium. No browser is downloaded.
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build, preview } from "vite";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
export const CHROMIUM = process.env.CHROMIUM_PATH || "/usr/bin/chromium";

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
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
  const port = await freePort();
  const server = await preview({
    root,
    configFile: false,
    logLevel: "error",
    build: { outDir: "dist" },
    preview: { host: "127.0.0.1", port, strictPort: true, open: false },
  });
  const browser = await chromium.launch({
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
  });
  const baseUrl = `http://127.0.0.1:${port}`;

  /** A fresh page whose window carries the fake bridge built with `options`. */
  async function openPage(options = {}) {
    const context = await browser.newContext();
    await context.addInitScript(`${fakeBridge}\nVelkorinFake.installFakeBridge(${JSON.stringify(options)});`);
    const page = await context.newPage();
    const problems = [];
    page.on("console", (message) => {
      if (/Content Security Policy|Refused to/i.test(message.text())) problems.push(message.text());
    });
    page.on("pageerror", (error) => problems.push(String(error)));
    return { context, page, problems };
  }

  async function stop() {
    await browser.close();
    await new Promise((resolve) => server.httpServer.close(resolve));
    rmSync(work, { recursive: true, force: true });
  }

  return { baseUrl, openPage, stop };
}
