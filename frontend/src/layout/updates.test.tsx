import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { UPDATE_CHECK_DELAY_MS, UpdateChecker } from "./UpdateChecker";
import { UpdateSection } from "./UpdateSection";

const AVAILABLE = { available: true, current_version: "0.4.0", latest_version: "0.5.0", release_notes: "Faster sync\nFixes" };

function quiet() {
  for (const method of ["log", "warn", "error"] as const) vi.spyOn(console, method).mockImplementation(() => {});
}

describe("UpdateChecker", () => {
  it("checks once, three seconds after start, and announces a new version", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    quiet();
    let checkedAt = 0;
    const fake = installFakeBridge().on("check_for_updates", () => {
      checkedAt = Date.now();
      return AVAILABLE;
    });
    // The fake clock also moves on with the real time the test takes: the check's
    // moment is read from it, not from how far the test has advanced it.
    const renderedAt = Date.now();
    render(
      <>
        <UpdateChecker />
        <Toaster />
      </>,
    );
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS - 500));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await screen.findByText("New version 0.5.0 available! Go to Settings > Update to install.");
    expect(fake.commandNames().filter((c) => c === "check_for_updates")).toHaveLength(1);
    expect(checkedAt - renderedAt).toBeGreaterThanOrEqual(UPDATE_CHECK_DELAY_MS);
  });

  it("shows nothing when the check fails", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    quiet();
    const fake = installFakeBridge().fail("check_for_updates", "Network error. Please check your internet connection.");
    render(
      <>
        <UpdateChecker />
        <Toaster />
      </>,
    );
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS + 100));
    await waitFor(() => expect(fake.commandNames()).toContain("check_for_updates"));
    expect(screen.queryByText(/New version|Network error/)).not.toBeInTheDocument();
  });

  it("offers a restart after an installed update and falls back when the program refuses it", async () => {
    quiet();
    const fake = installFakeBridge();
    render(
      <>
        <UpdateChecker />
        <Toaster />
      </>,
    );
    await waitFor(() => expect(fake.listenerCount("update-installed")).toBe(1));
    act(() => fake.emitNative("update-installed"));
    await screen.findByText("Update installed successfully! Restart the app to apply changes.");
    await userEvent.click(screen.getByRole("button", { name: "Restart Now" }));
    await screen.findByText("Please restart the app manually");
  });
});

describe("UpdateSection", () => {
  it("checks, downloads with progress and ends when the update is installed", async () => {
    quiet();
    const fake = installFakeBridge()
      .on("check_for_updates", () => AVAILABLE)
      .on("download_and_install_update", () => new Promise(() => {}));
    render(
      <>
        <UpdateSection />
        <Toaster />
      </>,
    );
    await screen.findByText("0.4.0");
    await userEvent.click(screen.getByRole("button", { name: "Check for Updates" }));
    await screen.findByText("0.5.0");
    expect(screen.getByText("What's New:")).toBeInTheDocument();
    expect(screen.getByText("Click 'Download & Install' to update. The app will need to be restarted.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Download & Install" }));
    expect(screen.getByRole("button", { name: "Downloading..." })).toBeDisabled();
    await waitFor(() => expect(fake.listenerCount("update-download-progress")).toBe(1));
    act(() => fake.emitNative("update-download-progress", { downloaded: 424, total: 1000, percentage: 42.4 }));
    expect(screen.getByText("Downloading update... 42%")).toBeInTheDocument();
    act(() => fake.emitNative("update-installed"));
    await screen.findByText("Update installed! Please restart the application.");
    expect(screen.getByRole("button", { name: "Download & Install" })).toBeEnabled();
  });

  it("shows the error text of a failed check", async () => {
    quiet();
    installFakeBridge().fail("check_for_updates", "Update configuration error: Invalid signing key.");
    render(
      <>
        <UpdateSection />
        <Toaster />
      </>,
    );
    await userEvent.click(await screen.findByRole("button", { name: "Check for Updates" }));
    await screen.findByText("Update configuration error: Invalid signing key.");
    await screen.findByText("Failed to check for updates");
  });
});
