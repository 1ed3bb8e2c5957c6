import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Provider } from "jotai";
import { MemoryRouter } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { SignIn } from "./SignIn";

async function renderSignIn() {
  for (const method of ["log", "warn", "error"] as const) vi.spyOn(console, method).mockImplementation(() => {});
  const fake = installFakeBridge();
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

describe("sign-in screen", () => {
  it("clears a field's error when that field is typed in", async () => {
    const fake = await renderSignIn();
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(screen.getByText("Email is required")).toBeInTheDocument();
    expect(screen.getByText("Password is required")).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Email"), "d");
    expect(screen.queryByText("Email is required")).not.toBeInTheDocument();
    expect(screen.getByText("Password is required")).toBeInTheDocument();
    expect(fake.commandNames()).not.toContain("login_desktop_offline");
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
