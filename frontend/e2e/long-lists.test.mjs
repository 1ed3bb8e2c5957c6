// The tracking screen against a stand-in service scripted to list 100 000
// projects, and then to send a reply too large to read, through Chromium's
// own transport: the lists draw only what is in view and search all of it,
// and the oversized reply is refused with a message that says why.
// Screenshots are kept in $VELKORIN_SCREENSHOTS when it is set.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { DEMO, startHarness } from "./harness.mjs";

const SHOTS = process.env.VELKORIN_SCREENSHOTS;
if (SHOTS) mkdirSync(SHOTS, { recursive: true });
const PROJECTS_PATH = "/api/v1/organisation/projects/currentUser";
const MANY = 100_000;

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

/** Answers every projects request with `body` until the next script. */
async function scriptProjects(body) {
  const reply = await fetch(`${harness.baseUrl}/standin/script`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ method: "GET", path: PROJECTS_PATH, status: 200, body }),
  });
  assert.equal(reply.status, 200);
}

async function signedIn() {
  const { context, page, problems } = await harness.openPage({ accounts: [DEMO] });
  await page.setViewportSize({ width: 1200, height: 700 });
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.getByLabel("Email").fill(DEMO.user.email);
  await page.getByLabel("Password", { exact: true }).fill(DEMO.password);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Hope you have an awesome day ahead!").waitFor();
  return { context, page, problems };
}

const drawnRows = (page, name) => page.getByRole("list", { name }).locator("li:not([role=presentation])").count();

test("100 000 projects: only the rows in view are drawn, and the search reaches the last one", async () => {
  const projects = Array.from({ length: MANY }, (_, n) => ({
    id: n + 1,
    projectName: `Project ${n + 1}`,
    tasks: [{ id: MANY + n + 1, taskName: `Task ${n + 1}` }],
  }));
  await scriptProjects(JSON.stringify({ projects }));
  const { context, page, problems } = await signedIn();
  const projectList = page.getByRole("list", { name: "Projects" });
  await projectList.getByTitle("Project 1", { exact: true }).waitFor();
  for (const name of ["Projects", "Tasks", "Assigned Tasks"]) assert.ok((await drawnRows(page, name)) < 40, name);
  if (SHOTS) await page.screenshot({ path: join(SHOTS, "long-lists-tracking.png") });

  // Scrolled by the wheel to the middle, the rows there are drawn.
  await projectList.evaluate((list) => (list.scrollTop = list.scrollHeight / 2));
  await projectList.getByTitle(`Project ${MANY / 2 + 1}`, { exact: true }).waitFor();
  assert.ok((await drawnRows(page, "Projects")) < 40);

  const search = page.getByPlaceholder("Search projects and tasks here");
  await search.pressSequentially("task 99999");
  await page.getByRole("button", { name: "Select Task 99999" }).waitFor();
  assert.deepEqual(await projectList.getByRole("button").allTextContents(), ["Project 99999"]);
  if (SHOTS) await page.screenshot({ path: join(SHOTS, "long-lists-search.png") });
  assert.deepEqual(problems, []);
  await context.close();
});

test("a projects reply over the size bound is refused unread, with a message that says why", async () => {
  const entry = '{"id":1,"projectName":"Unread","tasks":[]},';
  const body = `{"projects":[${entry.repeat(Math.ceil((20 * 2 ** 20) / entry.length))}{"id":2,"projectName":"Last"}]}`;
  await scriptProjects(body);
  const { context, page } = await signedIn();
  // Reading stops at the bound, so the reply's whole size is never known (the
  // stand-in compresses it: its Content-Length is not the size read).
  await page
    .getByText("Failed to fetch projects: The service's reply is too large to read (over 16.0 MB; at most 16.0 MB is read)", {
      exact: true,
    })
    .first()
    .waitFor();
  assert.equal(await page.getByTitle("Unread").count(), 0);
  if (SHOTS) await page.screenshot({ path: join(SHOTS, "long-lists-too-large.png") });
  await context.close();
});
