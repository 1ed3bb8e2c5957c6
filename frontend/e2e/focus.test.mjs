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

/** A page signed in as the demo user at 1200x700, on the tracking screen. */
async function signedInPage() {
  const { context, page, problems } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 700 });
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, DEMO.user.email, DEMO.password);
  await page.getByText("Recent Sessions").waitFor();
  return { context, page, problems };
}

/**
 * Signing out loads "/signin" afresh, which the program's own file server
 * answers with the page, as it answers every path it has no file for.
 */
const serveSignInPath = (page) =>
  page.route(`${harness.baseUrl}/signin`, async (route) => route.fulfill({ response: await route.fetch({ url: `${harness.baseUrl}/index.html` }) }));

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

  // Signed out from the avatar menu: the sign-in screen's first field.
  await serveSignInPath(page);
  await page.getByRole("button", { name: "Account menu" }).click();
  await page.getByRole("menuitem", { name: /Logout/ }).click();
  await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
  await focusOn(page, "#email");
  assert.deepEqual(problems, []);
  await context.close();
});

test("Try again leaves the focus on the new Try again when the load fails again, and on what came when it works", async () => {
  const { context, page, problems } = await signedInPage();

  const screens = [
    // link, the service's path that fails, what shows once it works and where the focus is then
    ["Analytics", "/api/v1/logs/dashboard/", "Project Contributions", '[role="tabpanel"]'],
    ["My Requests", "/api/v1/organisation/requests-approvals/current-user", "Client call during lunch", "table"],
    ["Edit Time", "/api/v1/logs/timeline/", "Total Time Tracked:", 'section[aria-label="Timeline"]'],
    ["My Screenshots", "/api/v1/media/my/screenshots", "View All", '[role="tabpanel"]'],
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
  const { context, page, problems } = await signedInPage();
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

/**
 * How the focused or marked row `target` shows it: its outline's style and
 * width, and the contrast of the outline's colour with the row's own
 * background and with what lies around the row. Colours are read through a
 * canvas, which turns any CSS colour into sRGB.
 */
function indicator(target) {
  return target.evaluate((el) => {
    const canvas = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    const rgba = (colour) => {
      canvas.clearRect(0, 0, 1, 1);
      canvas.fillStyle = colour;
      canvas.fillRect(0, 0, 1, 1);
      return [...canvas.getImageData(0, 0, 1, 1).data];
    };
    const background = (from) => {
      for (let node = from; node; node = node.parentElement) {
        const [r, g, b, a] = rgba(getComputedStyle(node).backgroundColor);
        if (a > 0) return [r, g, b];
      }
      return [255, 255, 255];
    };
    const luminance = ([r, g, b]) =>
      [r, g, b].map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const contrast = (a, b) => {
      const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    };
    const style = getComputedStyle(el);
    const line = rgba(style.outlineColor).slice(0, 3);
    return {
      style: style.outlineStyle,
      width: parseFloat(style.outlineWidth),
      own: contrast(line, background(el)),
      around: contrast(line, background(el.parentElement)),
    };
  });
}

async function assertShown(target, what) {
  const { style, width, own, around } = await indicator(target);
  assert.notEqual(style, "none", `${what}: no outline`);
  assert.ok(width >= 2, `${what}: a ${width}px outline`);
  assert.ok(own >= 3 && around >= 3, `${what}: the outline's contrast is ${own.toFixed(2)}:1 on the row, ${around.toFixed(2)}:1 around it`);
}

test("the marked row of a picker and the focused entry of a menu show it at 3:1 or more", async () => {
  const { context, page, problems } = await signedInPage();
  const shots = process.env.VELKORIN_SCREENSHOTS;
  const shoot = (name) => shots && page.screenshot({ path: `${shots}/focus-${name}.png` });

  // The account menu from the keyboard: its first entry, a diagnostic entry and the last.
  await page.getByRole("button", { name: "Account menu" }).focus();
  await page.keyboard.press("Enter");
  await page.getByTestId("debug-tools").waitFor();
  // Highlighted as well as focused: the menu marks the entry a moment after the focus lands.
  const focusedEntry = page.locator('[role="menuitem"][data-highlighted]:focus');
  await focusedEntry.waitFor();
  await assertShown(focusedEntry, "the menu's first entry");
  await shoot("avatar-menu-first");
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.activeElement?.textContent?.includes("Sync Timestamps"));
  await focusedEntry.waitFor();
  await assertShown(focusedEntry, "a diagnostic entry");
  await page.keyboard.press("End");
  await page.waitForFunction(() => document.activeElement?.textContent?.includes("Logout"));
  await focusedEntry.waitFor();
  await assertShown(focusedEntry, "the Logout entry");
  await shoot("avatar-menu-logout");
  await page.keyboard.press("Escape");

  // The time-zone picker: the row its search marks, and the row the arrows move to.
  await page.getByRole("link", { name: "Settings" }).click();
  const picker = page.getByRole("combobox", { name: "Timezone" });
  await picker.filter({ hasText: "GMT+0" }).waitFor();
  await picker.focus();
  await page.keyboard.press("Enter");
  await focusOn(page, 'input[role="combobox"]');
  await page.keyboard.type("utc");
  const marked = async () => page.locator(`[id="${await page.getByLabel("Search timezone").getAttribute("aria-activedescendant")}"]`);
  await page.waitForFunction(() => document.querySelectorAll('[role="listbox"] [role="option"]').length < 40);
  await assertShown(await marked(), "the zone picker's first match");
  await page.keyboard.press("ArrowDown");
  await assertShown(await marked(), "the zone picker's row the arrow marked");
  await shoot("timezone-marked");
  await page.keyboard.press("Escape");

  // The analytics screen's menu of sections.
  await page.getByRole("link", { name: "Analytics" }).click();
  await page.getByRole("button", { name: "Customize" }).focus();
  await page.keyboard.press("Enter");
  const section = page.locator('[role="menuitemcheckbox"][data-highlighted]:focus');
  await section.waitFor();
  await page.keyboard.press("End");
  await page.waitForFunction(() => document.activeElement === [...document.querySelectorAll('[role="menuitemcheckbox"]')].at(-1));
  await section.waitFor();
  await assertShown(section, "the sections menu's entry");
  await shoot("customize-menu");
  await page.keyboard.press("Escape");
  assert.deepEqual(problems, []);
  await context.close();
});

test("Tab in an open picker closes it and goes on to the next field, as a select does", async () => {
  const { context, page, problems } = await signedInPage();
  await page.getByRole("link", { name: "Edit Time" }).click();
  await page.getByRole("button", { name: "Edit Time" }).first().click();
  const form = page.getByRole("dialog", { name: "Request Time Adjustment" });
  const project = form.getByRole("combobox", { name: "Project Name" });
  const before = await project.textContent();
  await project.focus();
  await page.keyboard.press("Enter");
  await focusOn(page, 'input[role="combobox"]');
  await page.keyboard.type("cus");
  await page.keyboard.press("Tab");
  // The list is gone and the focus is on the task picker; the search kept what was typed, and nothing was chosen.
  await page.getByRole("listbox").waitFor({ state: "detached" });
  await focusOn(page, '[role="combobox"][aria-label="Task Name"]');
  assert.equal(await project.getAttribute("aria-expanded"), "false");
  assert.equal(await project.textContent(), before);
  // Back with Shift+Tab, to the project picker.
  await page.keyboard.press("Shift+Tab");
  await focusOn(page, '[role="combobox"][aria-label="Project Name"]');
  assert.deepEqual(problems, []);
  await context.close();
});

test("Continue Offline with the focus nowhere, and signing out with the service down, leave the focus on the screen", async () => {
  const { context, page, problems } = await signedInPage();
  await page.getByRole("link", { name: "Settings" }).click();
  await page.getByRole("combobox", { name: "Timezone" }).waitFor();

  // The service goes away, and the connection with it, while the focus is nowhere (a click on the screen's text, say).
  await page.route((url) => url.pathname.startsWith("/api/"), (route) => route.abort());
  await page.evaluate(() => {
    document.activeElement?.blur();
    window.__VELKORIN__.online = false;
    window.dispatchEvent(new Event("offline"));
  });
  const lost = page.getByRole("dialog", { name: "Connection Lost" });
  await lost.waitFor();
  await focusOn(page, "text=Continue Offline");
  await page.keyboard.press("Enter");
  await lost.waitFor({ state: "detached" });
  await focusOn(page, "main");

  // Signing out while the service is down ends on the sign-in screen's first field.
  await serveSignInPath(page);
  await page.getByRole("button", { name: "Account menu" }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("menuitem", { name: /Logout/ }).focus();
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
  await focusOn(page, "#email");
  assert.deepEqual(problems, []);
  await context.close();
});
