// A working day from the keyboard alone, in Chromium against the stand-in
// service: sign in, pick a task, start, pause, resume, take and end a break,
// stop, file a leave request and a time adjustment, and change the time zone.
// Each control is reached by the focus and used with keys only, and the focus
// lands where the action leaves the keyboard. Then the same for the panel, the
// screenshots and the settings, what is read out, and the window offline,
// their new states checked by an accessibility engine.
import AxeBuilder from "@axe-core/playwright";
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { DEMO, STEP_DEADLINE_MS, startHarness } from "./harness.mjs";

const SHOTS = process.env.VELKORIN_SCREENSHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

test("a working day from the keyboard alone", async () => {
  const { context, page } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 900 });
  const requests = [];
  page.on("request", (r) => r.url().includes("/api/v1/") && requests.push({ method: r.method(), path: new URL(r.url()).pathname, body: r.postData() }));
  await page.goto(`${harness.baseUrl}/index.html`);
  const press = async (locator, ...keys) => {
    // The tracking panel's buttons ignore presses for a moment after each change.
    await page.waitForFunction((el) => el.getAttribute("aria-disabled") !== "true", await locator.elementHandle());
    await locator.focus();
    for (const key of keys) await page.keyboard.press(key);
  };
  // A picker's search box takes the focus a moment after the picker opens: keys
  // typed before that would go to the picker's button.
  const typeInSearch = async (text) => {
    await page.waitForFunction(() => document.activeElement?.matches('input[role="combobox"]'));
    await page.keyboard.type(text);
  };
  const status = () => page.getByRole("region", { name: "Tracking panel" }).getAttribute("data-status");
  const waitStatus = (wanted) => page.waitForFunction((s) => document.querySelector('section[aria-label="Tracking panel"]')?.getAttribute("data-status") === s, wanted);

  await page.getByLabel("Email").focus();
  await page.keyboard.type(DEMO.user.email);
  await page.keyboard.press("Tab");
  await page.keyboard.type(DEMO.password);
  await page.keyboard.press("Enter");
  await page.getByText("Recent Sessions").waitFor();

  // Pick a task, then start, pause, resume, take a break, end it and stop.
  await press(page.getByRole("button", { name: /^Select / }).first(), "Enter");
  await press(page.getByRole("button", { name: "Start Tracking" }), "Enter");
  await waitStatus("started");
  await press(page.getByRole("button", { name: "Pause Tracking" }), "Enter");
  await waitStatus("paused");
  await press(page.getByRole("button", { name: "Resume Tracking" }), "Enter");
  await waitStatus("started");
  await press(page.getByRole("button", { name: /Break/ }).first(), "Enter");
  await press(page.getByRole("list", { name: "Breaks" }).getByRole("button").first(), "Enter");
  await waitStatus("break");
  await press(page.getByRole("button", { name: "End Break" }), "Enter");
  await waitStatus("started");
  await press(page.getByRole("button", { name: /Stop Tracking/ }), "Enter");
  await waitStatus("notTracking");
  assert.equal(await status(), "notTracking");

  // A leave request for tomorrow: the calendar is used with the arrow keys.
  await press(page.getByRole("link", { name: "My Requests" }), "Enter");
  await press(page.getByRole("button", { name: "Create Request" }), "Enter");
  const form = page.getByRole("dialog", { name: "Create Request" });
  await press(form.getByRole("button", { name: /^Select Date/ }), "Enter");
  await page.getByRole("grid").first().waitFor();
  await press(page.locator("[data-today] button"), "ArrowRight", "Enter");
  await page.getByRole("grid").waitFor({ state: "detached" });
  await press(form.getByLabel("Remarks"));
  await page.keyboard.type("Family day");
  await press(form.getByRole("button", { name: "Create Leave" }), "Enter");
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Leave request submitted successfully!").waitFor();
  // The dialog gives the focus back to the button that opened it.
  await page.waitForFunction(() => document.activeElement?.textContent?.trim() === "Create Request");
  const leave = JSON.parse(requests.find((r) => r.method === "POST" && r.path.endsWith("/requests-approvals")).body);
  const tomorrow = new Date();
  tomorrow.setDate(tomorrow.getDate() + 1);
  const ymd = `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, "0")}-${String(tomorrow.getDate()).padStart(2, "0")}`;
  assert.equal(leave.requestedForDate, Date.parse(`${ymd}T00:00:00Z`) / 1000);

  // A time adjustment for the week's first untracked stretch, over whatever the hour.
  await press(page.getByRole("link", { name: "Edit Time" }), "Enter");
  await press(page.getByRole("tab", { name: "Week" }), "Enter");
  await page.getByRole("button", { name: /^Computer Time on / }).first().waitFor();
  await press(page.getByRole("button", { name: "Edit Time" }).first(), "Enter");
  const adjust = page.getByRole("dialog", { name: "Request Time Adjustment" });
  await press(adjust.getByRole("spinbutton", { name: "End Time" }), ...Array(6).fill("ArrowDown"));
  await adjust.getByText("✓ Within limits").waitFor();
  await press(adjust.getByRole("combobox", { name: "Project Name" }), "Enter");
  await typeInSearch("cus");
  await page.keyboard.press("Enter");
  await press(adjust.getByRole("combobox", { name: "Task Name" }), "Enter", "Enter");
  await press(adjust.getByRole("button", { name: "Submit Request" }), "Enter");
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Time adjustment request submitted successfully!").waitFor();
  // The sent adjustment takes its row's button away: the focus goes to the next one, or to the log.
  await page.waitForFunction(() => {
    const el = document.activeElement;
    return el?.matches('section[aria-label="Activity log"]') || (el?.closest('section[aria-label="Activity log"]') && el.textContent === "Edit Time");
  });

  // The time zone, saved with Tab and Enter.
  await press(page.getByRole("link", { name: "Settings" }), "Enter");
  // The picker is there once the profile is in, showing the saved zone.
  await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "GMT+0" }).waitFor();
  await press(page.getByRole("combobox", { name: "Timezone" }), "Enter");
  await typeInSearch("kolkata");
  await page.getByRole("option", { name: "India (GMT+5:30)" }).waitFor();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "GMT+5:30" }).waitFor();
  // The closing list hands the focus back to the picker a moment later: a Tab before that starts from the list.
  await page.waitForFunction(() => document.activeElement?.id === "timezone");
  await page.keyboard.press("Tab");
  await page.waitForFunction(() => document.activeElement?.textContent === "Save Changes");
  const saved = page.waitForRequest((r) => r.method() === "PATCH" && r.url().endsWith("/api/v1/me"));
  await page.keyboard.press("Enter");
  assert.equal(JSON.parse((await saved).postData()).timezone, "GMT+5:30");
  // Opened again, the list shows the chosen zone, marked.
  await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "India (GMT+5:30)" }).waitFor();
  await press(page.getByRole("combobox", { name: "Timezone" }), "Enter");
  const india = page.getByRole("option", { name: "India (GMT+5:30)" });
  await india.waitFor();
  assert.equal(await page.getByLabel("Search timezone").getAttribute("aria-activedescendant"), await india.getAttribute("id"));
  assert.equal(await india.isVisible(), true);
  const [list, option] = [await page.getByRole("listbox").boundingBox(), await india.boundingBox()];
  assert.ok(option.y >= list.y && option.y + option.height <= list.y + list.height, "the chosen zone is in view");
  await page.keyboard.press("Escape");
  await context.close();
});

/** Serious and critical findings of the accessibility engine on what the page shows now. */
async function violations(page) {
  const { violations: found } = await new AxeBuilder({ page }).analyze();
  return found
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

/** The keyboard's helpers on one signed-in page. */
async function signedInPage() {
  const { context, page } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.getByLabel("Email").fill(DEMO.user.email);
  await page.getByLabel("Password", { exact: true }).fill(DEMO.password);
  await page.keyboard.press("Enter");
  await page.getByText("Recent Sessions").waitFor();
  const deadline = () => Date.now() + STEP_DEADLINE_MS;
  const keys = {
    /** Waits until `locator` is settled (the panel's buttons ignore presses for a moment), focuses it and presses `keys`. */
    async press(locator, ...pressed) {
      await page.waitForFunction((el) => el.getAttribute("aria-disabled") !== "true", await locator.elementHandle());
      await locator.focus();
      for (const key of pressed) await page.keyboard.press(key);
    },
    /** Waits until the element `locator` finds has the focus; `what` names it in the failure. */
    async focusOn(locator, what) {
      const until = deadline();
      for (;;) {
        if (await locator.evaluate((el) => el === document.activeElement).catch(() => false)) return;
        if (Date.now() > until) {
          const at = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120) ?? "nothing");
          assert.fail(`the focus is not on ${what} but on ${at}`);
        }
        await page.waitForTimeout(25);
      }
    },
    /** Waits until the page's live region reads `text`. */
    said: (text) => page.waitForFunction((t) => document.querySelector('[data-testid="status-announcer"]')?.textContent === t, text),
    title: (text) => page.waitForFunction((t) => document.title === t, text),
    status: (wanted) =>
      page.waitForFunction((s) => document.querySelector('section[aria-label="Tracking panel"]')?.getAttribute("data-status") === s, wanted),
  };
  return { context, page, ...keys };
}

test("after every action the focus is where the action leaves the keyboard, and each change is read out", async () => {
  const { context, page, press, focusOn, said, title, status } = await signedInPage();
  const problems = [];
  const check = async (name) => {
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `keyboard-${name}.png`) });
    problems.push(...(await violations(page)).map((line) => `${name}: ${line}`));
  };
  await title("Tracking – Velkorin");
  await page.getByRole("timer", { name: "Time tracked today" }).waitFor();

  // The task search: the arrows mark a task, Enter selects it, Escape clears the search.
  const search = page.getByPlaceholder("Search projects and tasks here");
  await press(search);
  await page.keyboard.type("triage");
  // The arrows step through what the search found: an arrow before the list has it marks nothing.
  const tasks = page.getByRole("list", { name: "Tasks", exact: true });
  await tasks.getByRole("button", { name: "Select Ticket triage" }).waitFor();
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-activedescendant"));
  await check("task-search-marked");
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "Ticket triage" }).waitFor();
  await focusOn(search, "the search field");
  await page.keyboard.press("Escape");
  assert.equal(await search.inputValue(), "");

  // Select keeps the focus on the button it turned into.
  await press(tasks.getByRole("button", { name: "Select Layout" }), "Enter");
  await focusOn(tasks.getByRole("button", { name: "Layout selected" }), "the selected task's button");

  await press(page.getByRole("button", { name: "Start Tracking" }), "Enter");
  await status("started");
  await said("Tracking started");

  // "Stop Tracking First" gives the focus back to the Select that raised it.
  await press(tasks.getByRole("button", { name: "Select Copy review" }), "Enter");
  const stopFirst = page.getByRole("dialog", { name: "Stop Tracking First" });
  await press(stopFirst.getByRole("button", { name: "Close" }), "Enter");
  await stopFirst.waitFor({ state: "detached" });
  await focusOn(tasks.getByRole("button", { name: "Select Copy review" }), "the Select that raised the dialog");

  // The break chips: Escape closes them, and so does picking one, each with the focus on the Break chip.
  const chip = page.locator('section[aria-label="Tracking panel"] button[aria-expanded]');
  const breaks = page.getByRole("list", { name: "Breaks" });
  await press(chip, "Enter");
  await breaks.waitFor();
  await check("break-chips");
  await page.keyboard.press("Escape");
  await breaks.waitFor({ state: "detached" });
  await focusOn(chip, "the Break chip");
  await page.keyboard.press("Enter");
  await press(breaks.getByRole("button").first(), "Enter");
  await status("break");
  await focusOn(chip, "the Break chip");
  await page.waitForFunction(() => / break started$/.test(document.querySelector('[data-testid="status-announcer"]')?.textContent ?? ""));

  await press(page.getByRole("button", { name: "End Break" }), "Enter");
  await status("started");
  await said("Break ended. Tracking resumed");
  await press(page.getByRole("button", { name: "Pause Tracking" }), "Enter");
  await status("paused");
  await said("Tracking paused");
  await press(page.getByRole("button", { name: "Resume Tracking" }), "Enter");
  await status("started");
  await said("Tracking resumed");
  // Stop leaves with its button: the focus goes to the one that starts again.
  await press(page.getByRole("button", { name: "Stop Tracking" }), "Enter");
  await status("notTracking");
  await said("Tracking stopped");
  await focusOn(page.getByRole("button", { name: "Start Tracking" }), "Start Tracking");

  // My Screenshots: the app filter, View All and the full-screen view.
  await press(page.getByRole("link", { name: "My Screenshots" }), "Enter");
  await title("My Screenshots – Velkorin");
  const apps = page.getByRole("combobox", { name: "Filter by App" });
  await press(apps, "ArrowDown");
  await page.getByRole("listbox", { name: "Filter by App" }).waitFor();
  assert.equal(await apps.getAttribute("aria-expanded"), "true");
  await page.keyboard.press("Escape");
  await page.getByRole("listbox").waitFor({ state: "detached" });
  await focusOn(apps, "the app filter");
  await page.keyboard.type("sla");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await apps.filter({ hasText: "Slack" }).waitFor();
  assert.equal(await apps.getAttribute("aria-expanded"), "false");
  await focusOn(apps, "the app filter");

  const viewAll = page.getByRole("button", { name: "View All" }).first();
  await press(viewAll, "Enter");
  const all = page.getByRole("dialog", { name: / Screenshots?$/ });
  await all.waitFor();
  await page.keyboard.press("Escape");
  await all.waitFor({ state: "detached" });
  await focusOn(viewAll, "View All");
  const open = page.getByRole("button", { name: /^Open / }).first();
  await press(open, "Enter");
  await page.getByRole("dialog", { name: "Screenshot" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Screenshot" }).waitFor({ state: "detached" });
  await focusOn(open, "the screenshot that was opened");

  // Settings: Save Changes keeps the focus through the save; the reminder's times show where the focus is.
  await press(page.getByRole("link", { name: "Settings" }), "Enter");
  await title("Settings – Velkorin");
  // The section is drawn again once the profile is in.
  await page.waitForFunction(() => document.getElementById("profile-name")?.value);
  await press(page.getByLabel("Name"), "End");
  await page.keyboard.type(" Jr");
  const saved = page.waitForRequest((r) => r.method() === "PATCH" && r.url().endsWith("/api/v1/me"));
  await press(page.getByRole("button", { name: "Save Changes" }), "Enter");
  await saved;
  // The save says it was done (and the note goes before the screen is checked below).
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Your profile was saved.").waitFor();
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Your profile was saved.").waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Save Changes" }).and(page.locator('[aria-disabled="true"]')).waitFor();
  await focusOn(page.getByRole("button", { name: "Save Changes" }), "Save Changes");
  const from = page.getByRole("spinbutton", { name: "From" });
  await press(from);
  await from.scrollIntoViewIfNeeded();
  await check("settings-reminder-focused");
  assert.notEqual(await from.evaluate((el) => getComputedStyle(el).outlineStyle), "none");
  assert.match(await from.getAttribute("aria-valuetext"), /^\d{1,2}:\d{2}\s(AM|PM)$/);

  await press(page.getByRole("link", { name: "Help" }), "Enter");
  await title("Help – Velkorin");
  await context.close();
  assert.deepEqual(problems, []);
});

test("offline, the window says which screens wait for the connection and that tracking goes on", async () => {
  const { context, page, press, focusOn } = await signedInPage();
  const account = page.getByRole("button", { name: "Account menu" });
  await page.evaluate(() => {
    window.__VELKORIN__.online = false;
  });
  await press(account, "ArrowDown");
  await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent.includes("Refresh"));
  await page.keyboard.press("Enter");
  const lost = page.getByRole("dialog", { name: "Connection Lost" });
  await lost.getByText("Tracking goes on and syncs when the connection is back.").waitFor();
  await press(lost.getByRole("button", { name: "Continue Offline" }), "Enter");
  await lost.waitFor({ state: "detached" });
  await focusOn(account, "the account menu");

  const note = page.getByText(/^You are offline\. Tracking goes on and syncs when the connection is back\./);
  await note.waitFor();
  // The screens that wait are still reached with Tab, and say why they lead nowhere.
  const analytics = page.getByRole("link", { name: "Analytics" });
  assert.equal(await analytics.getAttribute("aria-disabled"), "true");
  assert.equal(await analytics.getAttribute("tabindex"), null);
  const described = await analytics.evaluate((el) => document.getElementById(el.getAttribute("aria-describedby") ?? "")?.textContent);
  assert.match(described, /Analytics, My Screenshots, Edit Time and My Requests are not available in offline mode\.$/);
  await press(page.getByRole("link", { name: "Tracking" }), "Tab");
  await focusOn(analytics, "the Analytics entry");
  await page.keyboard.press("Enter");
  assert.equal(new URL(page.url()).pathname, "/");
  if (SHOTS) await page.screenshot({ path: join(SHOTS, "keyboard-offline.png") });
  assert.deepEqual(await violations(page), []);
  await context.close();
});
