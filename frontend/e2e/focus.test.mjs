// Where the focus is after each action that takes away the control it was on,
// in Chromium against the stand-in service, and how the time-zone picker opens
// and searches: never on the page's body, always where the next action is.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { DEMO, startHarness } from "./harness.mjs";

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

/** Waits until the focused element matches `selector` (a CSS selector, or a text the element reads). */
const focusOn = (page, selector) =>
  page.waitForFunction((wanted) => {
    const el = document.activeElement;
    if (!el || el === document.body) return false;
    return wanted.startsWith("text=") ? el.textContent?.trim() === wanted.slice(5) : el.matches(wanted);
  }, selector);

async function signIn(page, email, password) {
  await focusOn(page, "#email");
  await page.keyboard.type(email);
  await page.keyboard.press("Tab");
  await page.keyboard.type(password);
  await page.keyboard.press("Enter");
}

test("the focus follows sign-in, failed sign-ins, Back from a password reset and signing out", async () => {
  const { context, page, problems } = await harness.openPage({ accounts: [DEMO] });
  await page.goto(`${harness.baseUrl}/index.html`);
  // The screen opens on its first field.
  await focusOn(page, "#email");

  // Nothing typed: the first field in error; an address without a password: the password.
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Email is required").waitFor();
  await focusOn(page, "#email");
  await page.keyboard.type(DEMO.user.email);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Password is required").waitFor();
  await focusOn(page, "#password");
  // Refused by the service: back to the first field.
  await page.keyboard.type("not-the-password");
  await page.keyboard.press("Enter");
  await page.getByText("Incorrect email or password. Please try again.").waitFor();
  await focusOn(page, "#email");

  // Back from the password reset: the sign-in screen's first field again.
  await page.getByRole("link", { name: "Forgot Password?" }).click();
  await page.getByRole("button", { name: "Back" }).click();
  await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
  await focusOn(page, "#email");

  // Signed in, the tracking screen starts on its main action.
  await signIn(page, DEMO.user.email, DEMO.password);
  await page.getByText("Recent Sessions").waitFor();
  await focusOn(page, "text=Start Tracking");

  // Signed out from the avatar menu: the sign-in screen's first field. Signing
  // out loads "/signin" afresh, which the program's own file server answers
  // with the page, as it answers every path it has no file for.
  await page.route(`${harness.baseUrl}/signin`, async (route) => route.fulfill({ response: await route.fetch({ url: `${harness.baseUrl}/index.html` }) }));
  await page.getByRole("button", { name: "Account menu" }).click();
  await page.getByRole("menuitem", { name: /Logout/ }).click();
  await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
  await focusOn(page, "#email");
  assert.deepEqual(problems, []);
  await context.close();
});

test("Try again leaves the focus on the new Try again when the load fails again, and on what came when it works", async () => {
  const { context, page, problems } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 700 });
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, DEMO.user.email, DEMO.password);
  await page.getByText("Recent Sessions").waitFor();

  const screens = [
    // link, the service's path that fails, what shows once it works and where the focus is then
    ["Analytics", "/api/v1/logs/dashboard/", "Project Contributions", '[role="tabpanel"]'],
    ["My Requests", "/api/v1/organisation/requests-approvals/current-user", "Client call during lunch", "table"],
    ["Edit Time", "/api/v1/logs/timeline/", "Total Time Tracked:", 'section[aria-label="Timeline"]'],
  ];
  for (const [link, path, loaded, focused] of screens) {
    const failing = (url) => url.pathname.startsWith(path);
    const fail = (route) => route.fulfill({ status: 500, contentType: "application/json", body: "{}" });
    await page.route(failing, fail);
    await page.getByRole("link", { name: link }).click();
    // Each press takes its button away while the screen loads again; the focus is looked for once it has gone.
    const pressTryAgain = async () => {
      const pressed = await page.getByRole("button", { name: "Try again" }).first().elementHandle();
      await pressed.focus();
      await page.keyboard.press("Enter");
      await page.waitForFunction((button) => !button.isConnected, pressed);
    };
    await pressTryAgain();
    await focusOn(page, "text=Try again");
    await page.unroute(failing, fail);
    await pressTryAgain();
    await page.getByText(loaded).first().waitFor();
    await focusOn(page, focused);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test("the time-zone picker opens on the shown zone and marks the row Enter takes while searching", async () => {
  const { context, page, problems } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 700 });
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, DEMO.user.email, DEMO.password);
  await page.getByText("Recent Sessions").waitFor();
  await page.getByRole("link", { name: "Settings" }).click();
  const picker = page.getByRole("combobox", { name: "Timezone" });
  const search = page.getByLabel("Search timezone");
  const marked = async () => page.locator(`[id="${await search.getAttribute("aria-activedescendant")}"]`);
  const inView = async (option) => {
    const [list, row] = [await page.getByRole("listbox").boundingBox(), await option.boundingBox()];
    return row !== null && row.y >= list.y && row.y + row.height <= list.y + list.height;
  };

  // The demo user's saved zone, "GMT+0", names no row of the table (unless the
  // computer's own zone is on it): the list carries what the button shows, marked and in view.
  await picker.filter({ hasText: "GMT+0" }).waitFor();
  const shown = (await picker.textContent()).trim();
  await picker.focus();
  await page.keyboard.press("Enter");
  await focusOn(page, 'input[role="combobox"]');
  const saved = page.locator('[role="option"][aria-selected="true"]');
  assert.equal((await saved.textContent()).replace(/^\P{L}+/u, ""), shown.replace(/^\P{L}+/u, ""));
  assert.equal(await (await marked()).getAttribute("id"), await saved.getAttribute("id"));
  assert.ok(await inView(saved), "the saved zone is in view");

  // "utc" finds the zones on UTC, not every zone; the first is marked.
  await page.keyboard.type("utc");
  await page.waitForFunction(() => document.querySelectorAll('[role="listbox"] [role="option"]').length < 40);
  const utc = await page.getByRole("listbox").getByRole("option").allTextContents();
  assert.ok(utc.length > 5 && utc.every((text) => text.includes("GMT+0")), utc.join(", "));
  assert.equal(await (await marked()).textContent(), utc[0]);

  // By offset: the marked row is the one Enter takes.
  await page.keyboard.press("Control+A");
  await page.keyboard.type("utc+9");
  await page.getByRole("option", { name: "Japan (GMT+9)" }).waitFor();
  await page.keyboard.press("ArrowDown");
  const chosen = await (await marked()).textContent();
  assert.match(chosen, /\(GMT\+9\)$/);
  await page.keyboard.press("Enter");
  await picker.filter({ hasText: chosen.replace(/^\S+/, "").trim() }).waitFor();

  // Opened again, on that zone, deep in the list, marked and in view.
  await focusOn(page, "#timezone");
  await page.keyboard.press("Enter");
  await focusOn(page, 'input[role="combobox"]');
  const again = await marked();
  assert.equal(await again.textContent(), chosen);
  assert.ok(await inView(again), "the chosen zone is in view");
  await page.keyboard.press("Escape");
  assert.deepEqual(problems, []);
  await context.close();
});
