// The idle countdown across the program's two windows: two pages of one
// browser context share local storage, as the main and countdown windows do.
// The browser's clock is driven by the test, so minutes pass at once.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHarness } from "./harness.mjs";

let harness;

before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

const MINUTE = 60_000;
const AUTH_DATA = { userId: 42, userName: "Dana Reyes", userEmail: "dana@example.com", accessLevel: "user", organisationId: 3 };
// Settings kept from an earlier sign-in, and the profile the restore asks the service for: two
// minutes of allowed idleness, so the countdown comes after one.
const SETTINGS = { callTimeout: true, timeout: 2, shift_length: 480 };
const PROFILE = { callTimeout: true, callTimeoutOptions: { currentValue: 2 }, shiftLength: 28_800 };

/** Stops the browser's time on its own where it stands now. */
async function pauseClock(context, page) {
  for (;;) {
    // A moment ahead of the page's time, which still moves while the call travels.
    const at = (await page.evaluate(() => Date.now())) + 1_000;
    try {
      return await context.clock.pauseAt(at);
    } catch (error) {
      if (!/to the past/.test(String(error))) throw error;
    }
  }
}

// The overlay's count at most ten seconds after it started from a minute.
const A_MINUTE_LEFT = /^(01:00|00:5\d)$/;

const calls = (page) => page.evaluate(() => window.__VELKORIN__.calls.map((c) => ({ command: c.command, args: c.args })));
const named = async (page, command) => (await calls(page)).filter((c) => c.command === command);
// A person's move of the pointer over a window: it reaches the desktop, whose
// idle time the program reads (every window's fake program hears it), before
// it reaches the page.
const moveTo = async (pages, page, x, y) => {
  for (const each of pages) await each.evaluate(() => (window.__VELKORIN__.systemInputAt = Date.now()));
  await page.mouse.move(x, y);
};

test("an idle main window raises the countdown, which stops tracking when it runs out", async () => {
  const session = { session: "dana@example.com", storeFile: { expiry: Date.now() + 86_400_000 } };
  const { context, pages, problems } = await harness.openWindows([
    { label: "main", tracking: { active: true, paused: false }, ...session },
    { label: "countdown" },
  ]);
  const [main, overlay] = pages;
  await context.route(`${harness.baseUrl}/api/v1/**`, (route) =>
    route.fulfill({
      status: 200,
      contentType: "application/json",
      body: "{}",
    }),
  );
  await context.route(`${harness.baseUrl}/api/v1/me`, (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(PROFILE) }),
  );
  await context.clock.install();

  // A signed-in main window whose program is tracking; the overlay waits on its route, empty.
  await main.goto(`${harness.baseUrl}/index.html`);
  await main.evaluate(
    ([auth, settings]) => {
      localStorage.setItem("authData", JSON.stringify(auth));
      localStorage.setItem("userSettings", JSON.stringify(settings));
    },
    [AUTH_DATA, SETTINGS],
  );
  // Load it again from the page's own file: by now the app may have moved to a route the static server has no file for.
  await main.goto(`${harness.baseUrl}/index.html`);
  await main.getByText("TRACKING STARTED", { exact: true }).waitFor();
  await overlay.goto(`${harness.baseUrl}/index.html`);
  await overlay.waitForURL("**/countdown");
  assert.equal(await overlay.getByRole("alertdialog").count(), 0);

  // From here the browser's time moves only as the test moves it: time going
  // by on its own (a slow step on a busy machine) would add to the idleness.
  await pauseClock(context, main);
  await moveTo(pages, main, 100, 100);

  // Input keeps the watch from firing; a minute without any raises the overlay.
  await context.clock.runFor(50_000);
  await moveTo(pages, main, 200, 200);
  await context.clock.runFor(50_000);
  assert.deepEqual(await named(main, "window.show"), []);
  // The countdown is raised a minute after the input, near the end of the
  // stretch. Each window's clock runs the stretch on its own, so the overlay's
  // may still run up to its end after the raise: its count then shows between
  // the whole minute and ten seconds less.
  await context.clock.runFor(10_500);
  assert.deepEqual(await named(main, "window.show"), [{ command: "window.show", args: { label: "countdown" } }]);

  const dialog = overlay.getByRole("alertdialog", { name: "Idle countdown" });
  await dialog.getByText("You’ve been idle for the past 1 minute; tracking will auto-stop now").waitFor();
  await overlay.getByText(A_MINUTE_LEFT).waitFor();
  assert.equal(await overlay.evaluate(() => localStorage.getItem("countdown-secs")), null);

  // Dismissed, tracking goes on; the next idle minute raises it again.
  await overlay.getByRole("button", { name: "Dismiss countdown" }).click();
  await dialog.waitFor({ state: "detached" });
  await moveTo(pages, main, 300, 300);
  await context.clock.runFor(50_000);
  await context.clock.runFor(10_500);
  await overlay.getByText(A_MINUTE_LEFT).waitFor();

  // Left alone, it runs out: the overlay stops tracking, hides, and tells the main window.
  await context.clock.runFor(MINUTE + 1_000);
  await dialog.waitFor({ state: "detached" });
  // The stop's replies come on later tasks: time runs again until the overlay has hidden.
  await context.clock.resume();
  await overlay.waitForFunction(() => {
    const commands = window.__VELKORIN__.calls.map((c) => c.command);
    const stop = commands.indexOf("stop_tracking_users_activity");
    return stop >= 0 && commands.lastIndexOf("window.hide") > stop;
  });
  const overlayCalls = (await calls(overlay)).map((c) => c.command);
  assert.ok(overlayCalls.includes("stop_tracking_users_activity"));
  assert.ok(overlayCalls.indexOf("stop_tracking_users_activity") < overlayCalls.lastIndexOf("window.hide"));
  const emitted = await overlay.evaluate(() => window.__VELKORIN__.emitted.map((e) => e.event));
  assert.deepEqual(emitted, ["tracking-stopped"]);
  // The shell hands the event to every window, as the program does; the main
  // window stops and says why, there and on the desktop.
  await main.evaluate(() => window.__VELKORIN__.emitNative("tracking-stopped"));
  await main.getByText("STOPPED FOR INACTIVITY · just now", { exact: true }).waitFor();
  await main.waitForFunction(() => window.__VELKORIN__.calls.some((c) => c.command === "notification.send"));
  const [told] = await named(main, "notification.send");
  assert.equal(told.args.title, "⏸️ Tracking stopped");
  assert.match(told.args.body, /^No activity for 2 minutes: tracking stopped at /);
  if (process.env.VELKORIN_SCREENSHOTS) await main.screenshot({ path: join(process.env.VELKORIN_SCREENSHOTS, "countdown-stopped-main.png") });
  assert.deepEqual(problems, []);
  await context.close();
});
