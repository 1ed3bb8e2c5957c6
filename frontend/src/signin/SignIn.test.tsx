import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Provider } from "jotai";
import { MemoryRouter } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { DEMO_PASSWORD, DEMO_USER, installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { SignIn } from "./SignIn";

async function renderSignIn(prepare: (fake: FakeBridge) => void = () => {}) {
  for (const method of ["log", "warn", "error"] as const) vi.spyOn(console, method).mockImplementation(() => {});
  const fake = installFakeBridge();
  prepare(fake);
  render(
    <Provider>
      <MemoryRouter>
        <SignIn />
      </MemoryRouter>
    </Provider>,
  );
  await screen.findByText("Welcome Back");
  return fake;
}

// An attempt ends after its reply, when the form is enabled again: typed before that, nothing reaches it.
async function pressSignIn() {
  await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
  await waitFor(() => expect(screen.getByRole("button", { name: "Sign in" })).toBeEnabled());
}

describe("sign-in screen", () => {
  it("clears a field's error when that field is typed in", async () => {
    const fake = await renderSignIn();
    await pressSignIn();
    expect(screen.getByText("Email is required")).toBeInTheDocument();
    expect(screen.getByText("Password is required")).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Email"), "d");
    expect(screen.queryByText("Email is required")).not.toBeInTheDocument();
    expect(screen.getByText("Password is required")).toBeInTheDocument();
    expect(fake.commandNames()).not.toContain("login_desktop_offline");
  });

  it.each([
    ["empty fields", "", "", "Email is required", "Password is required"],
    ["a bad address and a short password", "dana@example", "12345", "Please enter a valid email address", "Password must be at least 6 characters long"],
  ])("marks and announces the errors of %s, and unmarks a field once it is typed in", async (_, email, password, emailError, passwordError) => {
    await renderSignIn();
    const emailInput = screen.getByLabelText("Email");
    const passwordInput = screen.getByLabelText("Password", { selector: "input" });
    if (email) await userEvent.type(emailInput, email);
    if (password) await userEvent.type(passwordInput, password);
    await pressSignIn();
    for (const [input, message] of [
      [emailInput, emailError],
      [passwordInput, passwordError],
    ] as const) {
      expect(input).toHaveAttribute("aria-invalid", "true");
      expect(input).toHaveAccessibleDescription(message);
      expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toContain(message);
    }
    await userEvent.type(emailInput, ".com");
    expect(emailInput).not.toHaveAttribute("aria-invalid");
    expect(emailInput).not.toHaveAttribute("aria-describedby");
    expect(screen.getAllByRole("alert").map((alert) => alert.textContent)).toEqual([passwordError]);
    expect(passwordInput).toHaveAccessibleDescription(passwordError);
  });

  it("clears the general message and every field error on typing", async () => {
    await renderSignIn();
    await userEvent.type(screen.getByLabelText("Email"), "dana@example.com");
    await userEvent.type(screen.getByLabelText("Password", { selector: "input" }), "wrong-password");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await screen.findByText("Incorrect email or password. Please try again.");
    await userEvent.type(screen.getByLabelText("Password", { selector: "input" }), "x");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("a store the program could not open is said before signing in, and the refusal names it", async () => {
    const unavailable =
      "The local store could not be opened, so nothing could be recorded: SQLite error: /home/a/.local/share/Velkorin/velkorin.db: Permission denied";
    const fake = await renderSignIn((f) => {
      f.storeUnavailable = unavailable;
      f.fail("login_desktop_offline", unavailable);
    });
    const notice = await screen.findByTestId("store-unavailable");
    expect(notice).toHaveTextContent(unavailable);
    await userEvent.type(screen.getByLabelText("Email"), "dana@example.com");
    await userEvent.type(screen.getByLabelText("Password", { selector: "input" }), "demo-password");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await waitFor(() => expect(screen.getAllByText(unavailable)).toHaveLength(2));
    expect(screen.getByText("Welcome Back")).toBeInTheDocument();
    // Only a store that filled up is news for the desktop.
    expect(fake.calls.filter((c) => c.command === "notification.send")).toEqual([]);
  });

  // Without a default route the web engine counts itself offline, although
  // the service on the loopback or a LAN has just answered: the form says
  // what the answer was, and blames the network only for a request that got none.
  it.each([
    ["a refused password", DEMO_PASSWORD + "-wrong", () => {}, "Incorrect email or password. Please try again."],
    [
      "a reply with an empty access token",
      DEMO_PASSWORD,
      (f: FakeBridge) =>
        f.on("login_desktop_offline", () => ({ success: true, mode: "online", user: DEMO_USER, access_token: "", refresh_token: "r", expires_in: 3600, message: null })),
      "The server's sign-in reply was incomplete or invalid, so you were not signed in. Please contact support.",
    ],
    [
      "a reply the program could not read",
      DEMO_PASSWORD,
      (f: FakeBridge) => f.fail("login_desktop_offline", "Failed to parse response: trailing characters at line 1, column 298"),
      "The service's reply could not be read, so you were not signed in. Please try again later or contact support.",
    ],
    [
      "no reply at all",
      DEMO_PASSWORD,
      (f: FakeBridge) => f.fail("login_desktop_offline", "API request failed: error sending request"),
      "Unable to reach the server. Please check your internet connection and try again.",
    ],
  ])("with the page offline, %s is told as it happened", async (_name, password, prepare, message) => {
    vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    await renderSignIn(prepare);
    await userEvent.type(screen.getByLabelText("Email"), DEMO_USER.email);
    await userEvent.type(screen.getByLabelText("Password", { selector: "input" }), password);
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(screen.getByText("Welcome Back")).toBeInTheDocument();
  });

  it("opens on the email field", async () => {
    await renderSignIn();
    await waitFor(() => expect(screen.getByLabelText("Email")).toHaveFocus());
  });

  it.each([
    // typed email, typed password, the field that has the focus after Sign in
    ["", "", "Email"],
    ["not-an-address", "demo-password", "Email"],
    ["dana@example.com", "", "Password"],
    // Refused by the service: the form starts again at its first field.
    ["dana@example.com", "wrong-password", "Email"],
  ])("after a failed sign-in with %j and %j the focus is on %s", async (email, password, focused) => {
    await renderSignIn();
    // The screen's own first focus, once it has come, cannot pass for the one after the attempt.
    await waitFor(() => expect(screen.getByLabelText("Email")).toHaveFocus());
    if (email) await userEvent.type(screen.getByLabelText("Email"), email);
    if (password) await userEvent.type(screen.getByLabelText("Password", { selector: "input" }), password);
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    const field = focused === "Email" ? screen.getByLabelText("Email") : screen.getByLabelText("Password", { selector: "input" });
    await waitFor(() => expect(field).toHaveFocus());
    expect(screen.getByRole("button", { name: "Sign in" })).toBeEnabled();
  });

  it("shows and hides the password", async () => {
    await renderSignIn();
    const input = screen.getByLabelText("Password", { selector: "input" });
    expect(input).toHaveAttribute("type", "password");
    await userEvent.click(screen.getByRole("button", { name: "Show password" }));
    expect(input).toHaveAttribute("type", "text");
    await userEvent.click(screen.getByRole("button", { name: "Hide password" }));
    expect(input).toHaveAttribute("type", "password");
  });
});
