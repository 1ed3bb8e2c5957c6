// The insight and help screens in Chromium against the stand-in service's
// fixtures: what each screen shows, and the forms' round trips. Screenshots
// of every screen and panel are taken, and kept in $VELKORIN_SCREENSHOTS when
// it is set, for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { DEMO, startHarness } from "./harness.mjs";
import { violations } from "./screens.mjs";

const SHOTS = process.env.VELKORIN_SCREENSHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

/** A signed-in page of the demo user on `path`, reached through the sidebar. */
async function openSignedIn(entry, height = 700, arrange = async () => {}, width = 1200) {
  const opened = await harness.openPage({ accounts: [DEMO] });
  const { page } = opened;
  await arrange(opened.context);
  await page.setViewportSize({ width, height });
  const requests = [];
  page.on("request", (r) => r.url().includes("/api/v1/") && requests.push({ method: r.method(), url: new URL(r.url()), body: r.postData() }));
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.getByLabel("Email").fill(DEMO.user.email);
  await page.getByLabel("Password", { exact: true }).fill(DEMO.password);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Hope you have an awesome day ahead!").waitFor();
  if (entry) await page.getByRole("link", { name: entry }).click();
  return { ...opened, requests };
}

/** Picks `day` (YYYY-MM-DD) on the calendar of the date field labelled `label` in `scope`, going forward a month at a time. */
async function pickDay(page, scope, label, day) {
  await scope.getByRole("button", { name: label }).click();
  const cell = page.locator(`[data-day="${day}"] button`);
  for (let i = 0; i < 3 && !(await cell.isVisible()); i++) await page.getByRole("button", { name: /next month/i }).click();
  await cell.click();
}

const shot = (target, name) => target.screenshot(SHOTS ? { path: join(SHOTS, `${name}.png`) } : {});
const today = () => new Date().toISOString().slice(0, 10);
const daysAgo = (n) => new Date(Date.now() - n * 86_400_000).toISOString().slice(0, 10);

test("analytics shows each panel of the day's dashboard and asks again per range", async () => {
  const { context, page, problems, requests } = await openSignedIn("Analytics", 2600);
  await page.getByText("Project Contributions").waitFor();
  await page.getByText("TOTAL", { exact: true }).waitFor();
  const dashboard = requests.filter((r) => r.url.pathname === "/api/v1/logs/dashboard/1001");
  assert.equal(dashboard.length, 1);
  assert.deepEqual(Object.fromEntries(dashboard[0].url.searchParams), { range: "day", type: "user", startDate: today(), endDate: today() });

  await page.getByRole("region", { name: "Overview" }).getByText("7h").first().waitFor();
  // Before any upload the day is the sample week's last, and the screen says so.
  await page.getByRole("note").getByText(/^Sample data: \w+ \d+ is a ready-made example/).waitFor();
  await page.getByText("(for \"Demo User\")").waitFor();
  await page.locator(".recharts-line").first().waitFor();
  await shot(page, "analytics-day");
  for (const panel of ["Overview", "Performance", "Trends", "Activity Summary", "Websites & Applications"])
    await shot(page.getByRole("region", { name: panel, exact: true }), `analytics-panel-${panel.replace(/\W+/g, "-").toLowerCase()}`);

  await page.getByRole("button", { name: "Help: Project Contributions" }).click();
  await page.getByRole("dialog").getByText("Shows each project’s share of total tracked time.").waitFor();
  await shot(page.getByRole("dialog"), "analytics-help-dialog");
  await page.getByRole("button", { name: "Close", exact: true }).click();
  // The texts are formatted, and each says what its picture shows.
  for (const [card, words, bold] of [
    ["Productivity Tracking", "Green line indicates productive hours.", null],
    ["Suspicious Activity Time", /may indicate automation/, "Suspicious Activity Time"],
    ["Unrated/Neutral Time", /rated neither productive nor unproductive/, "Unrated/Neutral Time"],
    ["Top used Neutral Websites & Applications", /Toggle between/, "Top Neutral (Unrated) Websites & Applications"],
  ]) {
    await page.getByRole("button", { name: new RegExp(`^Help: ${card.replace(/[/()&]/g, "\\$&")}\\s*$`) }).click();
    const help = page.getByRole("dialog");
    await help.getByText(words).waitFor();
    if (bold) await help.locator("strong", { hasText: bold }).waitFor();
    assert.doesNotMatch(await help.innerText(), /\*\*|Activity summary information/);
    await shot(help, `analytics-help-${card.replace(/\W+/g, "-").toLowerCase()}`);
    await page.keyboard.press("Escape");
    await help.waitFor({ state: "detached" });
  }

  // Every chart is named; a line chart is one Tab stop, the ring beside its list none.
  const charts = await page.locator("svg.recharts-surface").evaluateAll((svgs) =>
    svgs.map((svg) => ({
      role: svg.getAttribute("role"),
      name: svg.getAttribute("aria-label") ?? "",
      stop: svg.getAttribute("tabindex") === "0",
      inner: svg.querySelectorAll("[tabindex]:not([tabindex='-1'])").length,
    })),
  );
  assert.deepEqual(
    charts.map(({ role, stop, inner }) => [role, stop, inner]),
    [["img", false, 0], ["application", true, 0], ["application", true, 0]],
  );
  assert.equal(charts[0].name, "Share of tracked time by project: Mobile App 3h 45m, Website Redesign 3h 15m");
  assert.match(charts[1].name, /^Hours Tracked, Day \(/);
  assert.match(charts[2].name, /^Productivity Tracking, Day \(/);
  // The point each arrow key steps to is read out in words.
  const hoursChart = page.getByRole("application", { name: /^Hours Tracked/ });
  const spoken = page.getByRole("region", { name: "Trends" }).locator("[aria-live='polite']").first();
  await hoursChart.focus();
  await page.waitForFunction((p) => /^12AM - 4AM: Time Tracked \S/.test(p.textContent), await spoken.elementHandle());
  await page.keyboard.press("ArrowRight");
  await page.waitForFunction((p) => /^4AM - 8AM: Time Tracked \S/.test(p.textContent), await spoken.elementHandle());
  await shot(page.getByRole("region", { name: "Trends" }), "analytics-trends-chart-focused");

  // The range tabs are tabs: one Tab stop, the arrow keys choose, and the panel is named by the chosen one.
  const dayTab = page.getByRole("tab", { name: "Day" });
  assert.equal(await page.getByRole("tablist", { name: "Range" }).locator("[tabindex='0']").count(), 1);
  await dayTab.focus();
  await page.keyboard.press("ArrowRight");
  const weekTab = page.getByRole("tab", { name: "Week" });
  assert.equal(await weekTab.getAttribute("aria-selected"), "true");
  assert.equal(await weekTab.evaluate((tab) => tab === document.activeElement), true);
  const panelId = await weekTab.getAttribute("aria-controls");
  assert.equal(await page.locator(`#${panelId}`).getAttribute("role"), "tabpanel");
  assert.equal(await page.locator(`#${panelId}`).getAttribute("aria-labelledby"), await weekTab.getAttribute("id"));
  await page.getByText("Fri", { exact: true }).first().waitFor();
  const week = requests.filter((r) => r.url.pathname.endsWith("/1001") && r.url.searchParams.get("range") === "week");
  assert.equal(week.length, 1);
  assert.equal(week[0].url.searchParams.get("startDate") < week[0].url.searchParams.get("endDate"), true);
  await shot(page.getByRole("region", { name: "Trends" }), "analytics-panel-trends-week");

  // A month names on every panel the days its request asked for.
  await page.getByRole("tab", { name: "Month" }).click();
  await page.getByText(/^Month \(/).first().waitFor();
  const month = requests.filter((r) => r.url.pathname.endsWith("/1001") && r.url.searchParams.get("range") === "month");
  assert.equal(month.length, 1);
  const named = (await page.locator("section p.text-xs").allInnerTexts()).flatMap((text) => /Month \((.*)\)/.exec(text)?.[1] ?? []);
  assert.equal(named.length >= 3, true, named.join(" | "));
  assert.deepEqual(new Set(named).size, 1, named.join(" | "));
  await shot(page.getByRole("region", { name: "Websites & Applications", exact: true }), "analytics-panel-websites-month");

  // A start day alone switches to the custom tab without a request.
  const before = requests.length;
  await page.getByRole("tab", { name: /Custom/ }).click();
  await page.locator("[data-day]:not([data-disabled]):not([data-outside])").first().locator("button").click();
  await page.getByRole("button", { name: "Clear selection" }).waitFor();
  await shot(page, "analytics-custom-picker");
  assert.equal(requests.filter((r) => r.url.pathname.includes("/dashboard/")).length, requests.slice(0, before).filter((r) => r.url.pathname.includes("/dashboard/")).length);

  // Hidden panels leave the screen; the overview cannot be hidden.
  await page.keyboard.press("Escape");
  await page.getByRole("button", { name: "Customize" }).click();
  assert.equal(await page.getByRole("menuitemcheckbox", { name: "Overview" }).getAttribute("aria-disabled"), "true");
  await page.getByRole("menuitemcheckbox", { name: "Performance" }).click();
  await page.getByRole("menuitemcheckbox", { name: "Trends" }).waitFor();
  await page.keyboard.press("Escape");
  assert.equal(await page.getByRole("region", { name: "Performance", exact: true }).count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a dashboard section the service could not fill says so; the other panels still show", async () => {
  const { context, page } = await openSignedIn("Analytics", 2200, (ctx) =>
    ctx.route(`${harness.baseUrl}/api/v1/logs/dashboard/**`, async (route) => {
      const reply = await route.fetch();
      const body = await reply.json();
      body.data.trends = { error: "Trend service timed out" };
      delete body.data.websitesAndApplicationsSummary;
      body.data.overview.overview.totalTimeTracked = 9.99e11;
      await route.fulfill({ response: reply, json: body });
    }),
  );
  await page.getByText("Trends could not be loaded: Trend service timed out").waitFor();
  await page.getByText("277500000h").waitFor();
  await page.getByText("Top used Websites & Applications").waitFor();
  // Each section draws its own: the third one there, no more than three.
  await page.getByText("No data found").nth(2).waitFor();
  assert.equal(await page.getByText("No data found").count(), 3);
  await page.getByText("Project Contributions").waitFor();
  await shot(page, "analytics-section-errors");
  await context.close();
});

test("snapshots: screenshots by hour, the full list, a full-screen view and the recordings", async () => {
  const { context, page, problems } = await openSignedIn("My Screenshots", 1400);
  const groups = page.getByRole("region", { name: /(AM|PM), \w+ \d+, \d{4}$/ });
  await groups.first().waitFor();
  await page.getByText("3 Screenshots").first().waitFor();
  assert.equal(await page.getByText("3 Screenshots").count() > 0, true);
  await page.getByText("Visual Studio Code").first().waitFor();
  await shot(page, "snapshots-screenshots");

  // A day without screenshots says which day it looked at.
  await page.getByRole("button", { name: "Pick a date" }).click();
  await page.getByLabel("Select", { exact: true }).selectOption({ label: "3 days ago" });
  await page.getByText(/^No screenshots found for \w+ \d+, \d{4}$/).waitFor();
  await page.getByRole("button", { name: /^\w+ \d+, \d{4}$/ }).click();
  await page.getByLabel("Select", { exact: true }).selectOption({ label: "Today" });
  await groups.first().waitFor();

  await page.getByRole("combobox", { name: "Filter by App" }).filter({ hasText: "All Apps & Windows" }).click();
  await page.getByPlaceholder("Search apps & websites...").fill("sla");
  await page.getByRole("option", { name: "Slack", exact: true }).click();
  for (const title of await page.locator("figcaption p:first-child").allTextContents()) assert.equal(title, "Slack");

  await page.getByRole("button", { name: "View All" }).first().click();
  const dialog = page.getByRole("dialog", { name: /\d Screenshots?$/ });
  await dialog.getByRole("button", { name: /^Open / }).first().waitFor();
  // One screenshot is counted as one.
  const shown = await dialog.getByRole("button", { name: /^Open / }).count();
  const showing = shown === 1 ? "Showing 1 screenshot" : `Showing ${shown} screenshots`;
  await dialog.getByText(showing, { exact: true }).waitFor();
  assert.match(await dialog.getByRole("heading").first().textContent(), shown === 1 ? / - 1 Screenshot$/ : new RegExp(` - ${shown} Screenshots$`));
  await shot(dialog, "snapshots-view-all");
  await dialog.getByRole("button", { name: /^Open / }).first().click();
  await page.getByAltText("Full Screen Screenshot").waitFor();
  await shot(page, "snapshots-full-screen");
  // The full-screen view closes by its own cross and leaves the list open beneath it.
  await page.getByRole("dialog", { name: "Screenshot" }).getByRole("button", { name: "Close" }).click();
  await page.getByAltText("Full Screen Screenshot").waitFor({ state: "detached" });
  await dialog.getByText(showing, { exact: true }).waitFor();
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
  // A chunk as the program uploads it, the raw stream under its structured name, is kept and listed first.
  const form = new FormData();
  form.append("file", new Blob([readFileSync(join(import.meta.dirname, "../../tests/fixtures/media/clip.h264"))], { type: "video/h264" }), "3001/1001/2026-03-02/3001_1001_1_20260302_101500_recording.h264");
  form.append("description", "Screen recording - Session 1");
  const uploaded = await fetch(`${harness.baseUrl}/api/v1/media/upload`, { method: "POST", headers: { Authorization: "Bearer a.b.c" }, body: form });
  assert.equal(uploaded.status, 201);
  await page.getByRole("tab", { name: "Screen Recordings" }).click();
  // The stand-in files the chunk at the moment it arrived, in the demo user's zone (UTC): within the
  // hour of the service's two recordings of the day (10:00 and 10:05) it joins their group.
  if (new Date().getUTCHours() === 10) {
    await page.getByText("3 Recordings").waitFor();
  } else {
    await page.getByText("2 Recordings").waitFor();
    await page.getByText("1 Recording", { exact: true }).waitFor();
  }
  await page.getByText("0:06").first().waitFor();
  await page.getByText("· 0:01").waitFor();
  assert.equal(await page.getByText("REC", { exact: true }).count(), 0);
  await shot(page, "snapshots-recordings");
  await page.locator("figure", { hasText: "· 0:01" }).getByRole("button", { name: /^Play the recording of / }).click();
  const player = page.getByRole("dialog", { name: "Recording player" });
  await player.waitFor();
  // It plays: a frame decoded and drawn, not a blank one.
  await page.waitForFunction(() => (document.querySelector("[role=dialog] video")?.readyState ?? 0) >= 2);
  const colours = await player.locator("video").evaluate((video) => {
    const canvas = document.createElement("canvas");
    canvas.width = 32;
    canvas.height = 18;
    const context = canvas.getContext("2d");
    context.drawImage(video, 0, 0, 32, 18);
    return new Set(Array.from(context.getImageData(0, 0, 32, 18).data).map((v) => v >> 5)).size;
  });
  assert.ok(colours > 4, `a drawn frame, not a blank one (${colours} shades)`);
  await page.mouse.move(600, 300);
  await shot(page, "snapshots-player");
  assert.equal(await player.getByRole("button", { name: /close/i }).count(), 1);
  await player.getByRole("button", { name: "Close" }).click();
  await player.waitFor({ state: "detached" });
  assert.deepEqual(problems, []);
  await context.close();
});

test("requests: the list, its filters, and a leave request refused, corrected and filed", async () => {
  const { context, page, problems, requests } = await openSignedIn("My Requests", 900);
  await page.getByText("Client call during lunch").waitFor();
  await shot(page, "requests-list");
  // Newest first, as the column's arrow says, and the other way round on a click.
  const requestedOn = async () => (await page.locator("tbody tr td:first-child").allTextContents()).map((text) => Date.parse(text.replace(/\u202f/g, " ").replace(/, (\d+:\d+)/, " $1")));
  const newestFirst = await requestedOn();
  assert.deepEqual(newestFirst, [...newestFirst].sort((a, b) => b - a));
  await page.getByRole("button", { name: /Requested On/ }).click();
  assert.deepEqual(await requestedOn(), [...newestFirst].reverse());
  await page.getByRole("button", { name: /Requested On/ }).click();

  await page.getByLabel("Select Status").selectOption("pending");
  assert.equal(await page.locator("tbody tr").count(), 2);
  await page.getByLabel("Select Status").selectOption("All");
  await page.getByLabel("Select Request Type").selectOption("half_day");
  await page.getByText("Dentist appointment").waitFor();
  assert.equal(await page.locator("tbody tr").count(), 1);
  await page.getByLabel("Select Request Type").selectOption("All");

  await page.getByRole("button", { name: "Create Request" }).click();
  const form = page.getByRole("dialog", { name: "Create Request" });
  await form.getByRole("button", { name: "Create Leave" }).click();
  await form.getByText("Please select a valid date.").waitFor();

  await form.getByLabel("Request Type").selectOption("Half Day");
  // Half of the eight-hour day the profile sets.
  await form.getByText("4h", { exact: true }).waitFor();
  const day = new Date(Date.now() + 9 * 86_400_000).toISOString().slice(0, 10);
  await pickDay(page, form, /^Select Date/, day);
  // The calendar closes once a day is picked.
  await page.locator(`[data-day="${day}"]`).waitFor({ state: "detached" });
  await form.getByLabel("Remarks").fill("School play in the afternoon");
  await form.getByText("28 / 250").waitFor();
  await shot(form, "requests-leave-form");
  await form.getByRole("button", { name: "Create Leave" }).click();
  await form.waitFor({ state: "detached" });
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Leave request submitted successfully!").waitFor();
  await page.getByText("School play in the afternoon").waitFor();
  const sent = requests.find((r) => r.method === "POST" && r.url.pathname === "/api/v1/organisation/requests-approvals");
  assert.deepEqual(
    Object.keys(JSON.parse(sent.body)).sort(),
    ["employeeId", "employeeName", "endTime", "remark", "requestType", "requestedForDate", "requestedForHours", "startTime"],
  );
  assert.equal(JSON.parse(sent.body).requestedForHours, 4);

  // The same date again: the service refuses and the form says why.
  await page.getByRole("button", { name: "Create Request" }).click();
  await pickDay(page, form, /^Select Date/, day);
  await form.getByRole("button", { name: "Create Leave" }).click();
  await form.getByText("Leave on this date already exists").waitFor();
  await shot(form, "requests-leave-refused");
  assert.deepEqual(problems, []);
  await context.close();
});

test("edit time: a strip laid out with room for the whole day opens at the first block once the window narrows", async () => {
  const { context, page } = await openSignedIn("Edit Time", 1100, async () => {}, 1920);
  const strip = page.getByRole("region", { name: "Timeline" }).locator(".overflow-x-auto");
  await page.getByRole("button", { name: /^Block from/ }).first().waitFor();
  assert.equal(await strip.evaluate((el) => el.scrollWidth <= el.clientWidth), true, "the wide window shows the whole day");
  await page.setViewportSize({ width: 1200, height: 1100 });
  await page.waitForFunction((el) => el.scrollLeft > 0, await strip.elementHandle());
  const firstBlock = await page.getByRole("button", { name: /^Block from/ }).first().boundingBox();
  const visible = await strip.boundingBox();
  assert.ok(firstBlock.x >= visible.x && firstBlock.x + firstBlock.width <= visible.x + visible.width, "the first block is in view");
  await context.close();
});

test("edit time: the day's timeline, the week, and a time adjustment sent for an untracked stretch", async () => {
  const { context, page, problems, requests } = await openSignedIn("Edit Time", 1100);
  await page.getByText("Total Time Tracked:").waitFor();
  await page.getByRole("button", { name: /^Block from 12:30\sPM to 0?1:15\sPM \(Untracked Time\)$/ }).waitFor();
  await page.getByRole("button", { name: /^Block from 10:30\sAM to 10:45\sAM \(Break Time\)$/ }).waitFor();
  await page.getByRole("note").getByText(/^Sample data: /).waitFor();
  await shot(page, "edit-time-day");

  await page.getByRole("button", { name: /\(Computer Time\)$/ }).first().click();
  assert.equal(await page.locator("tbody tr").count(), 1);
  await page.getByRole("button", { name: /\(Computer Time\)$/ }).first().click();

  // The day's strip is wider than the window: it opens scrolled to the day's first block
  // (an effect of the strip's last layout, so it is waited for).
  const strip = page.getByRole("region", { name: "Timeline" }).locator(".overflow-x-auto");
  await page.waitForFunction((el) => el.scrollLeft > 0, await strip.elementHandle());
  const firstBlock = await page.getByRole("button", { name: /^Block from/ }).first().boundingBox();
  const visible = await strip.boundingBox();
  assert.ok(firstBlock.x >= visible.x && firstBlock.x + firstBlock.width <= visible.x + visible.width, "the first block is in view");

  // The week's earliest gap lies wholly in the past, whatever the hour the test runs at.
  await page.getByRole("tab", { name: "Week" }).click();
  await page.getByRole("button", { name: /^Computer Time on / }).first().waitFor();
  await shot(page, "edit-time-week");
  await page.getByRole("button", { name: "Edit Time" }).first().click();
  const form = page.getByRole("dialog", { name: "Request Time Adjustment" });
  // The form names its day and opens on the gap's start, as long as the limit allows; it cannot reach past the gap.
  await form.getByText("Original: 12:30 PM – 1:15 PM").waitFor();
  await form.getByText(/^Date: /).waitFor();
  await form.getByText("Original Duration: 45m").waitFor();
  await form.getByText("Requested: 12:30 PM – 12:45 PM (15m)").waitFor();
  await form.getByText("Change: -30m").waitFor();
  await form.getByText("✓ Within limits").waitFor();
  assert.equal(await form.getByRole("button", { name: "Start Time earlier" }).getAttribute("aria-disabled"), "true");
  await form.getByRole("spinbutton", { name: "Start Time" }).press("PageDown");
  await form.getByText("Requested: 12:30 PM – 12:45 PM (15m)").waitFor();
  // Past the limit it says so and cannot be sent; a typed minute the steps jump over is taken.
  await form.getByRole("button", { name: "End Time later" }).click();
  await form.getByText("✗ Not within limit").waitFor();
  await form.getByText("Adjusted time block exceeds the allowed manual time limit of 15 minutes.").waitFor();
  assert.equal(await form.getByRole("button", { name: "Submit Request" }).isDisabled(), true);
  await form.getByRole("spinbutton", { name: "End Time" }).fill("12:44 PM");
  await form.getByRole("spinbutton", { name: "End Time" }).press("Enter");
  await form.getByText("Requested: 12:30 PM – 12:44 PM (14m)").waitFor();
  await form.getByText("✓ Within limits").waitFor();
  assert.equal(await form.getByText(/^Adjusted time block/).count(), 0);
  // No empty band between the summary and the project.
  const summary = await form.getByLabel("Duration summary").boundingBox();
  const project = await form.getByText("Project Name *").boundingBox();
  assert.ok(project.y - (summary.y + summary.height) <= 20, `the project follows the summary (${project.y - summary.y - summary.height}px)`);
  await form.getByRole("combobox", { name: "Project Name" }).click();
  await form.getByPlaceholder("Search projects...").fill("cus");
  await form.getByRole("option", { name: "Customer Support" }).click();
  await form.getByRole("combobox", { name: "Task Name" }).click();
  await form.getByRole("option", { name: "Ticket triage" }).click();
  await shot(form, "edit-time-adjustment-form");
  await form.getByRole("button", { name: "Submit Request" }).click();
  await page.getByRole("region", { name: /^Notifications/ }).getByText("Time adjustment request submitted successfully!").waitFor();
  await page.getByText("Adjustment pending").first().waitFor();
  const sent = JSON.parse(requests.find((r) => r.method === "POST" && r.url.pathname.endsWith("/requests-approvals")).body);
  assert.equal(sent.requestType, "manual");
  assert.equal(sent.endTime - sent.startTime, 14 * 60);
  assert.equal(sent.startTime, Date.parse(`${daysAgo(6)}T12:30:00Z`) / 1000);
  assert.deepEqual([sent.metadata.projectId, sent.metadata.taskId, sent.metadata.timezone], [502, 81, "UTC"]);
  // The requests list says what the form said.
  await page.getByRole("link", { name: "My Requests" }).click();
  // The newest request first: the one just sent.
  const filed = page.locator("tbody tr").first();
  await filed.getByText("Range: 12:30 PM – 12:44 PM").waitFor();
  await filed.getByText("Duration 14m").waitFor();

  await page.getByRole("link", { name: "Edit Time" }).click();
  await page.getByRole("tab", { name: "Week" }).click();
  await page.getByRole("button", { name: /^Computer Time on / }).first().waitFor();
  // The rest of that gap can still be asked for: the form opens after the pending stretch.
  await page.getByRole("button", { name: "Edit Time" }).first().click();
  await form.getByText("Already requested: 12:30 PM – 12:44 PM (14m)").waitFor();
  await form.getByText("Requested: 12:44 PM – 12:59 PM (15m)").waitFor();
  await page.keyboard.press("Escape");
  await form.waitFor({ state: "hidden" });
  const week = requests.filter((r) => r.url.pathname === "/api/v1/logs/timeline/1001").at(-1).url.searchParams;
  assert.equal(week.get("range"), "custom");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a failed load says so with Try again, and the leave form says each problem by its field", async () => {
  const failing = ["**/api/v1/logs/timeline/**", "**/api/v1/organisation/requests-approvals/current-user"];
  const { context, page, problems } = await openSignedIn(null, 700, async (ctx) => {
    for (const pattern of failing) await ctx.route(pattern, (route) => route.fulfill({ status: 500, contentType: "application/json", body: "{}" }));
  });
  const axe = [];
  const check = async (name) => {
    await shot(page, name);
    for (const line of await violations(page)) axe.push(`${name}: ${line}`);
  };

  // While the timeline is on its way, the totals say they are loading too, with no figure.
  const hang = () => {};
  await context.route(failing[0], hang);
  await page.getByRole("link", { name: "Edit Time" }).click();
  await page.getByText("Loading totals...").waitFor();
  await page.getByText("Loading timeline...").waitFor();
  assert.equal(await page.getByText(/Total Time Tracked|N\/A/).count(), 0);
  await check("edit-time-loading");
  await context.unroute(failing[0], hang);
  await page.getByRole("link", { name: "Tracking" }).click();
  await page.getByText("Recent Sessions").waitFor();

  await page.getByRole("link", { name: "Edit Time" }).click();
  const timelineAlert = page.getByRole("region", { name: "Timeline" }).getByRole("alert");
  await timelineAlert.getByText("The timeline could not be loaded.").waitFor();
  assert.equal(await page.getByText("Loading timeline...").count(), 0);
  assert.equal(await page.getByText("No data found").count(), 0);
  // No figure beside the failure reads as if it were the day's.
  assert.equal(await page.getByText(/Total Time Tracked|N\/A/).count(), 0);
  await check("edit-time-failed");
  await context.unroute(failing[0]);
  await timelineAlert.getByRole("button", { name: "Try again" }).click();
  await page.getByRole("button", { name: /^Block from/ }).first().waitFor();

  await page.getByRole("link", { name: "My Requests" }).click();
  const requestsAlert = page.getByRole("alert").filter({ hasText: "Your requests could not be loaded." });
  await requestsAlert.waitFor();
  assert.equal(await page.getByText(/Page \d+ of/).count(), 0);
  assert.equal(await page.getByText("No data found").count(), 0);
  await check("requests-failed");
  await context.unroute(failing[1]);
  await requestsAlert.getByRole("button", { name: "Try again" }).click();
  await page.getByText("Client call during lunch").waitFor();
  await page.getByRole("columnheader", { name: "Status" }).waitFor();

  await page.getByRole("button", { name: "Create Request" }).click();
  const form = page.getByRole("dialog", { name: "Create Request" });
  await form.getByRole("button", { name: "Create Leave" }).click();
  const date = form.getByRole("button", { name: /^Select Date/ });
  await form.getByText("Please select a valid date.").waitFor();
  assert.equal(await date.getAttribute("aria-invalid"), "true");
  assert.equal(await date.evaluate((el) => document.getElementById(el.getAttribute("aria-describedby"))?.textContent), "Please select a valid date.");
  await date.click();
  const calendar = form.getByRole("grid");
  await calendar.waitFor();
  // The calendar lies inside the dialog, which scrolls to show it.
  await calendar.scrollIntoViewIfNeeded();
  const [inner, outer] = [await calendar.boundingBox(), await form.boundingBox()];
  assert.ok(inner.y >= outer.y && inner.y + inner.height <= outer.y + outer.height && inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width, "the calendar fits the dialog");
  await check("requests-leave-calendar-in-dialog");
  await page.keyboard.press("Escape");
  await calendar.waitFor({ state: "detached" });
  assert.equal(await form.isVisible(), true, "Escape closed the calendar only");
  await pickDay(page, form, /^Select Date/, daysAgo(-3));
  assert.equal(await form.getByText("Please select a valid date.").count(), 0);
  assert.equal(await date.getAttribute("aria-invalid"), null);
  await check("requests-leave-date-picked");
  assert.deepEqual(axe, []);
  assert.deepEqual(problems, []);
  await context.close();
});

test("help: the topics and the questions, one answer open at a time", async () => {
  const { context, page } = await openSignedIn("Help");
  const first = page.getByRole("button", { name: "Is it possible for you to provide services on any tech stack we want?" });
  await first.waitFor();
  assert.equal(await first.getAttribute("aria-expanded"), "true");
  await shot(page, "help-time-tracking");
  const third = page.getByRole("button", { name: /integrating third-party APIs/ });
  await third.click();
  assert.equal(await first.getAttribute("aria-expanded"), "false");
  await third.click();
  assert.equal(await page.locator("[aria-expanded=true]").count(), 0);
  await page.getByRole("button", { name: "Idle Time" }).click();
  await page.getByRole("heading", { name: "Idle Time" }).waitFor();
  assert.equal(await page.getByRole("button", { name: /tech stack/ }).count(), 0);
  await shot(page, "help-idle-time");
  await context.close();
});
