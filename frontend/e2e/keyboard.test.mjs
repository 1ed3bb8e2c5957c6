// A working day from the keyboard alone, in Chromium against the stand-in
// service: sign in, pick a task, start, pause, resume, take and end a break,
// stop, file a leave request and a time adjustment, and change the time zone.
// Each control is reached by the focus and used with keys only.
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
  await page.getByText("Leave request submitted successfully!").waitFor();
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
  await page.getByText("Time adjustment request submitted successfully!").waitFor();

  // The time zone, saved with Tab and Enter.
  await press(page.getByRole("link", { name: "Settings" }), "Enter");
  // The picker shows the saved zone once the profile is in; before that it is rebuilt.
  await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "GMT+0" }).waitFor();
  await press(page.getByRole("combobox", { name: "Timezone" }), "Enter");
  await typeInSearch("kolkata");
  await page.getByRole("option", { name: "India (GMT+5:30)" }).waitFor();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "GMT+5:30" }).waitFor();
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
