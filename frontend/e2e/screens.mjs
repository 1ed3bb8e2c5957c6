// Every signed-in screen and its dialogs in Chromium at one window size,
// checked by an accessibility engine: no serious or critical violation.
// Screenshots are kept in $VELKORIN_SCREENSHOTS when it is set. Each size
// people use has a test file of its own, so that the two long walks run side
// by side, each with its own stand-in service and browser.
import AxeBuilder from "@axe-core/playwright";
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { DEMO, startHarness } from "./harness.mjs";

const SHOTS = process.env.VELKORIN_SCREENSHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });


/** In place of a list of rules: every finding counts, whatever its rule and impact. */
export const EVERY_IMPACT = "every impact";

/**
 * Findings of the engine on what the page shows now, as readable lines: every
 * serious or critical one, and every one of the rules in `rules` whatever its
 * impact (those rules run even where the engine leaves them out by default),
 * or with `rules` EVERY_IMPACT every one. One run of the engine serves both.
 */
export async function violations(page, rules = []) {
  const everyImpact = rules === EVERY_IMPACT;
  const enabled = everyImpact ? {} : Object.fromEntries(rules.map((id) => [id, { enabled: true }]));
  const { violations: found } = await new AxeBuilder({ page }).options({ rules: enabled }).analyze();
  return found
    .filter((v) => everyImpact || v.impact === "serious" || v.impact === "critical" || rules.includes(v.id))
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

// Rules whose findings count at every impact on the states they were seen on:
// the engine rates some of them moderate, and they are still faults. An open
// menu or list, and a list a search left empty, count every finding.
const LANDMARKS = ["landmark-one-main", "region"];

/** Registers the file's test: the walk through every screen at `size` ({width, height}). */
export function checkScreensAt(size) {
  let harness;
  before(async () => {
    harness = await startHarness();
  });
  after(async () => {
    await harness?.stop();
  });

  test(`every screen and open dialog at ${size.width}x${size.height} has no serious accessibility violation`, async () => {
    const problems = [];
    const check = async (page, name, size, rules = []) => {
      if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}-${size.width}x${size.height}.png`) });
      for (const line of await violations(page, rules)) problems.push(`${name}: ${line}`);
    };
    const { context, page } = await harness.openPage({ accounts: [DEMO] });
    await page.setViewportSize(size);
    await page.goto(`${harness.baseUrl}/index.html`);
    await page.getByLabel("Email").waitFor();
    await check(page, "signin", size, LANDMARKS);
    await page.getByRole("link", { name: "Forgot Password?" }).click();
    await page.getByRole("heading", { name: "Send OTP" }).waitFor();
    await check(page, "reset-password", size, LANDMARKS);
    await page.getByRole("button", { name: "Back" }).click();
    await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
    await page.getByLabel("Email").fill(DEMO.user.email);
    await page.getByLabel("Password", { exact: true }).fill(DEMO.password);
    // From the click on, the window is never blank: the layout's shape shows until the screen is ready.
    await page.evaluate(() => {
      const root = document.getElementById("root");
      window.blankSeen = false;
      new MutationObserver(() => {
        if (!root.firstElementChild) window.blankSeen = true;
      }).observe(root, { childList: true, subtree: true });
    });
    await page.getByRole("button", { name: "Sign in" }).click();
    await page.getByText("Hope you have an awesome day ahead!").waitFor();
    assert.equal(await page.evaluate(() => window.blankSeen), false, "a blank window showed after sign-in");
    await page.getByText("Recent Sessions").waitFor();
    await check(page, "tracking", size);
    // The panel's text stands on a colour of its state: each state is checked once its buttons take clicks again.
    const settled = async (button) => {
      await page.waitForFunction((el) => el.getAttribute("aria-disabled") !== "true", await button.elementHandle());
      return button;
    };
    const reach = async (status) => {
      await page.waitForFunction((s) => document.querySelector('section[aria-label="Tracking panel"]')?.dataset.status === s, status);
      await settled(page.getByRole("button", { name: /^(Start|Pause|Resume) Tracking$|^End Break$/ }));
    };
    await (await settled(page.getByRole("button", { name: /^Select / }).first())).click();
    await page.getByRole("button", { name: "Deselect task" }).waitFor();
    await check(page, "tracking-task-chosen", size);
    await page.getByRole("button", { name: "Start Tracking" }).click();
    await reach("started");
    await check(page, "tracking-started", size);
    await page.getByRole("button", { name: "Break", exact: true }).click();
    await page.getByRole("list", { name: "Breaks" }).waitFor();
    await check(page, "tracking-break-list", size);
    await page.getByRole("list", { name: "Breaks" }).getByRole("button").first().click();
    await reach("break");
    await check(page, "tracking-break", size);
    await page.getByRole("button", { name: "End Break" }).click();
    await reach("started");
    await page.getByRole("button", { name: "Pause Tracking" }).click();
    await reach("paused");
    await check(page, "tracking-paused", size);
    await (await settled(page.getByRole("button", { name: "Stop Tracking" }))).click();
    await reach("notTracking");
    await page.getByTestId("status-tag").filter({ hasText: "Just now" }).waitFor();
    await check(page, "tracking-stopped", size);
    await page.getByRole("button", { name: "Account menu" }).click();
    await page.getByTestId("debug-tools").waitFor();
    await check(page, "avatar-menu", size, EVERY_IMPACT);
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached" });
    // Opened from the keyboard: its first entry focused, and shown so.
    await page.getByRole("button", { name: "Account menu" }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("menuitem").first().waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem");
    await check(page, "avatar-menu-keyboard", size, EVERY_IMPACT);
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached" });

    await page.getByRole("link", { name: "Analytics" }).click();
    await page.getByText("Project Contributions").waitFor();
    await check(page, "analytics", size);
    await page.getByRole("button", { name: "Customize" }).click();
    await page.getByRole("menuitemcheckbox").first().waitFor();
    await check(page, "analytics-customize-menu", size, EVERY_IMPACT);
    await page.keyboard.press("Escape");
    await page.getByRole("menu").waitFor({ state: "detached" });
    await page.getByRole("tab", { name: /Custom/ }).click();
    await page.getByRole("grid").first().waitFor();
    await check(page, "analytics-custom-calendar", size);
    await page.keyboard.press("Escape");
    await page.getByRole("grid").first().waitFor({ state: "detached" });

    await page.getByRole("link", { name: "My Screenshots" }).click();
    await page.getByRole("button", { name: "View All" }).first().waitFor();
    await check(page, "snapshots", size, ["heading-order"]);
    await page.getByRole("button", { name: "View All" }).first().click();
    await page.getByRole("dialog").waitFor();
    await check(page, "snapshots-view-all", size);
    await page.keyboard.press("Escape");
    await page.getByRole("tab", { name: "Screen Recordings" }).click();
    await page.getByText(/\d Recordings?$/).first().waitFor();
    await check(page, "snapshots-recordings", size);

    await page.getByRole("link", { name: "Edit Time" }).click();
    await page.getByText("Total Time Tracked:").waitFor();
    await page.getByRole("button", { name: "Edit Time" }).first().waitFor();
    await check(page, "edit-time", size);
    await page.getByRole("button", { name: "Edit Time" }).first().click();
    await page.getByRole("dialog", { name: "Request Time Adjustment" }).waitFor();
    await check(page, "edit-time-adjustment", size);
    await page.getByRole("combobox", { name: "Project Name" }).click();
    await page.getByRole("listbox").waitFor();
    await check(page, "edit-time-project-list", size, EVERY_IMPACT);
    await page.keyboard.press("Enter");
    await page.getByRole("listbox").waitFor({ state: "detached" });
    await page.getByRole("combobox", { name: "Task Name" }).click();
    await page.getByRole("listbox").waitFor();
    await page.keyboard.type("no such task");
    await page.getByText("No options found.").waitFor();
    await check(page, "edit-time-task-list-empty", size, EVERY_IMPACT);
    await page.keyboard.press("Escape");
    await page.keyboard.press("Escape");

    await page.getByRole("link", { name: "My Requests" }).click();
    await page.getByText("Client call during lunch").waitFor();
    await check(page, "requests", size);
    await page.getByRole("button", { name: "Create Request" }).click();
    await page.getByRole("dialog", { name: "Create Request" }).waitFor();
    await check(page, "requests-leave-form", size);
    await page.getByRole("button", { name: /^Select Date/ }).click();
    await page.getByRole("grid").waitFor();
    await check(page, "requests-leave-calendar", size);
    // A leave for tomorrow, filed for its success toast.
    await page.locator("[data-today] button").focus();
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("Enter");
    await page.getByRole("grid").waitFor({ state: "detached" });
    await page.getByRole("dialog", { name: "Create Request" }).getByLabel("Remarks").fill("Family day");
    await page.getByRole("button", { name: "Create Leave" }).click();
    const toast = page.getByRole("region", { name: /^Notifications/ }).getByText("Leave request submitted successfully!");
    // A toast under the pointer stays until the pointer leaves.
    await toast.hover();
    await check(page, "requests-success-toast", size, ["color-contrast"]);
    // Gone before the next screen is checked: a toast fading out is checked at its fading colours.
    await page.mouse.move(0, 0);
    await toast.waitFor({ state: "detached" });

    await page.getByRole("link", { name: "Settings" }).click();
    await page.getByRole("combobox", { name: "Timezone" }).waitFor();
    await check(page, "settings", size);
    await page.getByRole("combobox", { name: "Timezone" }).click();
    await page.getByRole("listbox").waitFor();
    await check(page, "settings-timezone-list", size, EVERY_IMPACT);
    await page.keyboard.type("zzzz");
    await page.getByText(/^No .* found/).waitFor();
    await check(page, "settings-timezone-list-empty", size, EVERY_IMPACT);
    await page.keyboard.press("Escape");

    await page.getByRole("link", { name: "Help" }).click();
    await page.getByRole("heading").first().waitFor();
    await check(page, "help", size);
    await context.close();
    assert.deepEqual(problems, [], `at ${size.width}x${size.height}`);
  });
}
