// The insight and help screens in Chromium against the stand-in service's
// fixtures: what each screen shows, and the forms' round trips. Screenshots
// of every screen and panel go to $VELKORIN_SCREENSHOTS (a temporary folder
// by default) for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startHarness } from "./harness.mjs";

const SHOTS = process.env.VELKORIN_SCREENSHOTS || mkdtempSync(join(tmpdir(), "velkorin-shots-"));
mkdirSync(SHOTS, { recursive: true });

// The stand-in's fixtures belong to its demo user.
const DEMO = {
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

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

/** A signed-in page of the demo user on `path`, reached through the sidebar. */
async function openSignedIn(entry, height = 700, arrange = async () => {}) {
  const opened = await harness.openPage({ accounts: [DEMO] });
  const { page } = opened;
  await arrange(opened.context);
  await page.setViewportSize({ width: 1200, height });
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

const shot = (target, name) => target.screenshot({ path: join(SHOTS, `${name}.png`) });
const today = () => new Date().toISOString().slice(0, 10);

test("analytics shows each panel of the day's dashboard and asks again per range", async () => {
  const { context, page, problems, requests } = await openSignedIn("Analytics", 2600);
  await page.getByText("Project Contributions").waitFor();
  await page.getByText("TOTAL", { exact: true }).waitFor();
  const dashboard = requests.filter((r) => r.url.pathname === "/api/v1/logs/dashboard/1001");
  assert.equal(dashboard.length, 1);
  assert.deepEqual(Object.fromEntries(dashboard[0].url.searchParams), { range: "day", type: "user", startDate: today(), endDate: today() });

  await page.getByRole("region", { name: "Overview" }).getByText("7h").first().waitFor();
  await page.getByText("(for \"Demo User\")").waitFor();
  await page.locator(".recharts-line").first().waitFor();
  await shot(page, "analytics-day");
  for (const panel of ["Overview", "Performance", "Trends", "Activity Summary", "Websites & Applications"])
    await shot(page.getByRole("region", { name: panel, exact: true }), `analytics-panel-${panel.replace(/\W+/g, "-").toLowerCase()}`);

  await page.getByRole("button", { name: "Help: Project Contributions" }).click();
  await page.getByRole("dialog").getByText("Shows each project’s share of total tracked time.").waitFor();
  await shot(page.getByRole("dialog"), "analytics-help-dialog");
  await page.getByRole("button", { name: "Close", exact: true }).click();

  await page.getByRole("tab", { name: "Week" }).click();
  await page.getByText("Fri", { exact: true }).first().waitFor();
  const week = requests.filter((r) => r.url.pathname.endsWith("/1001") && r.url.searchParams.get("range") === "week");
  assert.equal(week.length, 1);
  assert.equal(week[0].url.searchParams.get("startDate") < week[0].url.searchParams.get("endDate"), true);
  await shot(page.getByRole("region", { name: "Trends" }), "analytics-panel-trends-week");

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
  assert.equal(await page.getByText("No data found").count(), 3);
  await page.getByText("Project Contributions").waitFor();
  await shot(page, "analytics-section-errors");
  await context.close();
});
