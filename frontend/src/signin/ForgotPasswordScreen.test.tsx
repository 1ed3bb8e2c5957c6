import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { MAX_REPLY_CHARS } from "../api/replySize";
import { ForgotPasswordScreen } from "./ForgotPasswordScreen";

function serve(...replies: { status: number; body?: unknown }[]) {
  const fetchMock = vi.fn((_url: string, _init?: RequestInit) => {
    const reply = replies.shift() ?? { status: 200 };
    return Promise.resolve(
      new Response(JSON.stringify(reply.body ?? {}), { status: reply.status, headers: { "Content-Type": "application/json" } }),
    );
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

function renderScreen() {
  render(
    <MemoryRouter>
      <ForgotPasswordScreen />
    </MemoryRouter>,
  );
}

describe("password recovery", () => {
  beforeEach(() => {
    installFakeBridge();
  });

  it("requests a code, remembers it and shows the resend countdown", async () => {
    installFakeBridge({ apiBase: "https://tenant.example/api/v1" });
    const fetchMock = serve({ status: 200 });
    renderScreen();
    await userEvent.type(screen.getByLabelText("Email Address"), "dana@example.com");
    await userEvent.click(screen.getByRole("button", { name: "Send OTP" }));
    await screen.findByRole("heading", { name: "Reset Password" });
    expect(fetchMock).toHaveBeenCalledWith("https://tenant.example/api/v1/auth/forgot-password", expect.objectContaining({ method: "POST", body: '{"email":"dana@example.com"}' }));
    expect(screen.getByRole("button", { name: "Resend OTP in 5:00" })).toBeDisabled();
    expect(localStorage.getItem("fpStep")).toBe("reset");
    expect(localStorage.getItem("fpEmail")).toBe("dana@example.com");
  });

  it("marks and announces a bad address, keeps what is typed whole, and unmarks it once the address is valid", async () => {
    const fetchMock = serve({ status: 200 });
    renderScreen();
    const field = screen.getByLabelText("Email Address");
    await userEvent.type(field, "em");
    await userEvent.click(screen.getByRole("button", { name: "Send OTP" }));
    expect(field).toHaveAttribute("aria-invalid", "true");
    expect(field).toHaveAccessibleDescription("Please enter a valid email");
    expect(screen.getByRole("alert")).toHaveTextContent("Please enter a valid email");

    await userEvent.type(field, "ail@example.co");
    expect(field).toHaveValue("email@example.co");
    expect(field).not.toHaveAttribute("aria-invalid");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.queryByText("Please enter a valid email")).not.toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("shows the service's message, or its own, when a request fails", async () => {
    serve({ status: 404, body: { message: "No user with that email" } });
    renderScreen();
    await userEvent.type(screen.getByLabelText("Email Address"), "ghost@example.com");
    await userEvent.click(screen.getByRole("button", { name: "Send OTP" }));
    await screen.findByText("No user with that email");
  });

  it("keeps the keyboard in the e-mail field: on arrival, after a bad address and after a refused request", async () => {
    serve({ status: 404, body: { message: "No user with that email" } });
    renderScreen();
    const field = screen.getByLabelText("Email Address");
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.keyboard("em{Enter}");
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.keyboard("@example.com");
    expect(field).toHaveValue("em@example.com");
    await userEvent.keyboard("{Enter}");
    await screen.findByText("No user with that email");
    await waitFor(() => expect(field).toHaveFocus());
    await userEvent.keyboard(".au");
    expect(field).toHaveValue("em@example.com.au");
  });

  it("reads no error reply over the size bound: its own message shows", async () => {
    const parse = vi.spyOn(JSON, "parse");
    serve({ status: 500, body: { message: "x".repeat(MAX_REPLY_CHARS) } });
    renderScreen();
    await userEvent.type(screen.getByLabelText("Email Address"), "dana@example.com");
    await userEvent.click(screen.getByRole("button", { name: "Send OTP" }));
    await screen.findByText("Failed to send OTP");
    expect(parse.mock.calls.some(([text]) => String(text).length > MAX_REPLY_CHARS)).toBe(false);
  });

  it("stops reading an error reply that never ends at the bound and shows its own message", async () => {
    let pulled = 0;
    let hungUp = false;
    const endless = new ReadableStream<Uint8Array>({
      pull(controller) {
        pulled += 64 * 1024;
        controller.enqueue(new Uint8Array(64 * 1024).fill(0x20));
      },
      cancel() {
        hungUp = true;
      },
    });
    vi.stubGlobal("fetch", vi.fn(() => Promise.resolve(new Response(endless, { status: 500 }))));
    renderScreen();
    await userEvent.type(screen.getByLabelText("Email Address"), "dana@example.com");
    await userEvent.click(screen.getByRole("button", { name: "Send OTP" }));
    await screen.findByText("Failed to send OTP");
    expect(hungUp).toBe(true);
    expect(pulled).toBeLessThanOrEqual(MAX_REPLY_CHARS + 4 * 64 * 1024);
  });

  it("validates the reset form and finishes with the confirmation dialog", async () => {
    localStorage.setItem("fpStep", "reset");
    localStorage.setItem("fpEmail", "dana@example.com");
    localStorage.setItem("fpOtpSentAt", String(Date.now() - 400_000));
    const fetchMock = serve({ status: 500 }, { status: 200 });
    renderScreen();
    expect(screen.getByRole("button", { name: "Resend OTP" })).toBeEnabled();

    await userEvent.type(screen.getByLabelText("OTP"), "123456");
    await userEvent.type(screen.getByLabelText("New Password"), "Abcdef1!");
    await userEvent.type(screen.getByLabelText("Confirm Password"), "Abcdef1?");
    await userEvent.click(screen.getByRole("button", { name: "Reset Password" }));
    expect(screen.getByText("Passwords do not match")).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();

    await userEvent.clear(screen.getByLabelText("Confirm Password"));
    await userEvent.type(screen.getByLabelText("Confirm Password"), "Abcdef1!");
    await userEvent.click(screen.getByRole("button", { name: "Reset Password" }));
    await screen.findByText("Reset failed");

    await userEvent.click(screen.getByRole("button", { name: "Reset Password" }));
    await screen.findByText("Password Changed");
    expect(JSON.parse(fetchMock.mock.calls[1][1]!.body as string)).toEqual({ email: "dana@example.com", otp: "123456", newPassword: "Abcdef1!" });
    await waitFor(() => expect(localStorage.getItem("fpStep")).toBeNull());
  });
});
