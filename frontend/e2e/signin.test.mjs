import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startHarness } from "./harness.mjs";

let harness;

before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.stop();
});

/** Answers the service's REST calls so the sign-in runs through. */
async function serveApi(context) {
  const requests = [];
  await context.route(`${harness.baseUrl}/api/v1/**`, (route) => {
    const request = route.request();
    requests.push({ method: request.method(), url: request.url(), authorization: request.headers()["authorization"] });
    const body = request.url().endsWith("/me") ? { shiftLength: "08:00", screenshotFrequency: { frequency: 5 } } : {};
    return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(body) });
  });
  return requests;
}

async function signIn(page, email, password) {
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
}

test("first start shows the sign-in screen", async () => {
  const { context, page, problems } = await harness.openPage();
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.getByRole("heading", { name: "Welcome Back" }).waitFor();
  assert.equal(new URL(page.url()).pathname, "/signin");
  assert.deepEqual(problems, []);
  await context.close();
});

test("a good sign-in reaches the tracking route without persisting the token", async () => {
  const { context, page, problems } = await harness.openPage();
  const requests = await serveApi(context);
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, "  Dana@Example.com ", "correct-horse");
  await page.getByText("Hope you have an awesome day ahead!").waitFor();
  assert.equal(new URL(page.url()).pathname, "/");
  await page.getByText("Dana Reyes").first().waitFor();

  // The settings sync reads the profile with the token from memory.
  await page.waitForFunction(() => window.__VELKORIN__.calls.some((c) => c.command === "save_settings"));
  const me = requests.find((r) => r.url.endsWith("/me"));
  assert.match(me.authorization ?? "", /^Bearer eyJ/);

  const token = me.authorization.slice("Bearer ".length);
  const persisted = await page.evaluate(() => ({
    local: JSON.stringify({ ...localStorage }),
    session: JSON.stringify({ ...sessionStorage }),
    cookie: document.cookie,
    store: JSON.stringify(window.__VELKORIN__.storeFile),
  }));
  for (const [where, text] of Object.entries(persisted)) assert.ok(!text.includes(token), `token found in ${where}`);
  assert.deepEqual(problems, []);
  await context.close();
});

test("a bad password shows the incorrect-password message", async () => {
  const { context, page } = await harness.openPage();
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, "dana@example.com", "wrong-password");
  await page.getByText("Incorrect email or password. Please try again.").waitFor();
  assert.equal(new URL(page.url()).pathname, "/signin");
  await context.close();
});

test("the avatar menu works from the keyboard: Escape closes it, Enter on Logout signs out", async () => {
  const { context, page, problems } = await harness.openPage();
  await serveApi(context);
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, "dana@example.com", "correct-horse");
  await page.getByText("Hope you have an awesome day ahead!").waitFor();

  const avatar = page.getByRole("button", { name: "Account menu" });
  await avatar.click();
  await page.getByText("Status: 🟢 Online").waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("menu").waitFor({ state: "detached" });
  // The menu hands the focus back a moment after it has left the page.
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Account menu");

  // A debug result's Close Window closes it and the menu, and gives the focus back to the menu's button.
  await avatar.click();
  await page.getByRole("menuitem", { name: /User Context/ }).click();
  const result = page.getByRole("dialog");
  await result.waitFor();
  await result.getByRole("button", { name: /Close Window$/ }).click();
  await result.waitFor({ state: "detached" });
  await page.getByRole("menu").waitFor({ state: "detached" });
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Account menu");

  // The menu moves focus to its first item after it opens; a key pressed before that is lost.
  const focusedItem = (name) =>
    page.waitForFunction((text) => document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent.includes(text), name);
  await page.keyboard.press("Enter");
  await focusedItem("Refresh");
  await page.keyboard.press("End");
  await focusedItem("Logout");
  const signOut = page.waitForURL((url) => url.pathname === "/signin");
  await page.keyboard.press("Enter");
  await signOut;
  assert.deepEqual(problems, []);
  await context.close();
});

test("the avatar menu's first opening from the keyboard focuses its first entry, as later ones do", async () => {
  const { context, page, problems } = await harness.openPage();
  await serveApi(context);
  await page.goto(`${harness.baseUrl}/index.html`);
  await signIn(page, "dana@example.com", "correct-horse");
  await page.getByText("Hope you have an awesome day ahead!").waitFor();

  // The menu's code loads with this press, which it then takes as its own.
  await page.getByRole("button", { name: "Account menu" }).focus();
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent.includes("Refresh"));
  await page.keyboard.press("Escape");
  await page.getByRole("menu").waitFor({ state: "detached" });
  // The menu hands the focus back a moment after it has left the page.
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Account menu");
  assert.deepEqual(problems, []);
  await context.close();
});

/** The field's state as a screen reader gets it: invalid or not, and the text its description points to. */
function fieldMarks(field) {
  return field.evaluate((input) => ({
    value: input.value,
    invalid: input.getAttribute("aria-invalid"),
    description: (input.getAttribute("aria-describedby") ?? "")
      .split(" ")
      .filter(Boolean)
      .map((id) => document.getElementById(id)?.textContent)
      .join(" "),
    alerts: [...document.querySelectorAll("[role=alert]")].map((alert) => alert.textContent),
  }));
}

test("sign-in and recovery errors typed into the real fields are marked, announced, and go once the value is valid", async () => {
  const { context, page, problems } = await harness.openPage();
  await page.goto(`${harness.baseUrl}/index.html`);
  const email = page.getByLabel("Email");
  const password = page.getByLabel("Password", { exact: true });
  await email.pressSequentially("dana@example");
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Please enter a valid email address").waitFor();
  assert.deepEqual(await fieldMarks(email), {
    value: "dana@example",
    invalid: "true",
    description: "Please enter a valid email address",
    alerts: ["Please enter a valid email address", "Password is required"],
  });
  assert.equal((await fieldMarks(password)).description, "Password is required");
  // The fields take keys again once the attempt has ended.
  await page.getByRole("button", { name: "Sign in" }).and(page.locator(":enabled")).waitFor();
  await email.pressSequentially(".com");
  assert.deepEqual(await fieldMarks(email), { value: "dana@example.com", invalid: null, description: "", alerts: ["Password is required"] });

  await page.getByRole("link", { name: "Forgot Password?" }).click();
  const recoveryEmail = page.getByLabel("Email Address");
  await recoveryEmail.pressSequentially("em");
  await page.getByRole("button", { name: "Send OTP" }).click();
  await page.getByText("Please enter a valid email").waitFor();
  assert.deepEqual(await fieldMarks(recoveryEmail), {
    value: "em",
    invalid: "true",
    description: "Please enter a valid email",
    alerts: ["Please enter a valid email"],
  });
  await page.getByRole("button", { name: "Send OTP" }).and(page.locator(":enabled")).waitFor();
  await recoveryEmail.pressSequentially("ail@velkorin.example");
  assert.deepEqual(await fieldMarks(recoveryEmail), { value: "email@velkorin.example", invalid: null, description: "", alerts: [] });
  assert.deepEqual(problems, []);
  await context.close();
});

test("forgot password: the stand-in sends the demo account a code and the code sets a new password", async () => {
  const { context, page, problems } = await harness.openPage();
  await page.goto(`${harness.baseUrl}/index.html`);
  await page.getByRole("link", { name: "Forgot Password?" }).click();
  await page.getByLabel("Email Address").fill("demo@velkorin.example");
  await page.getByRole("button", { name: "Send OTP" }).click();
  await page.getByRole("heading", { name: "Reset Password" }).waitFor();
  // The code goes to the stand-in's own output, as a mail service would send it.
  const code = /(\d{6})$/.exec(await harness.standinLine(/demo@velkorin\.example: \d{6}$/))[1];
  await page.getByLabel("OTP").fill(code);
  await page.getByLabel("New Password", { exact: true }).fill("N3w-Passw0rd!");
  await page.getByLabel("Confirm Password", { exact: true }).fill("N3w-Passw0rd!");
  await page.getByRole("button", { name: "Reset Password" }).click();
  await page.getByText("Your password was changed successfully.").waitFor();

  const signIn = (password) =>
    fetch(`${harness.baseUrl}/api/v1/auth/login/desktop`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: "demo@velkorin.example", password }),
    }).then((reply) => reply.status);
  assert.equal(await signIn("N3w-Passw0rd!"), 200);
  assert.equal(await signIn("demo-password"), 401);
  assert.deepEqual(problems, []);
  await context.close();
});
