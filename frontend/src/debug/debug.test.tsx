import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { getAccessToken, setAccessToken } from "../api/accessToken";
import { AvatarMenu } from "../layout/AvatarMenu";

function openMenu(fake: FakeBridge) {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  render(<AvatarMenu userName="Dana" isOnline isChecking={false} onRefresh={() => {}} onLogout={() => {}} />);
  // The menu's debug entries load with its first opening.
  const open = async () => {
    await userEvent.click(screen.getByRole("button", { name: "Account menu" }));
    await screen.findByTestId("debug-tools");
  };
  return { fake, open };
}

async function run(title: RegExp) {
  await userEvent.click(screen.getByRole("menuitem", { name: title }));
  return within(await screen.findByRole("dialog"));
}

describe("debug tools menu", () => {
  it("shows a command's record as indented JSON and keeps the menu open", async () => {
    const { open } = openMenu(installFakeBridge().on("get_desktop_auth_status", () => ({ success: true, mode: "online" })));
    await open();
    const dialog = await run(/Get Auth Status/);
    expect(dialog.getByRole("heading")).toHaveTextContent("🔍 Get Auth Status - Debug Results");
    expect(dialog.getByText(/Generated at:/)).toBeInTheDocument();
    expect(dialog.getByText(/"mode": "online"/).textContent).toBe('{\n  "success": true,\n  "mode": "online"\n}');
    await userEvent.click(dialog.getByRole("button", { name: "✕ Close Window" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.getByRole("menu")).toBeInTheDocument();
  });

  it("shows a failure as text in the error window, markup included", async () => {
    const { open } = openMenu(
      installFakeBridge().fail("debug_sync_timestamps", "Command debug_sync_timestamps not found <b>x</b>"),
    );
    await open();
    const dialog = await run(/Sync Timestamps/);
    expect(dialog.getByRole("heading")).toHaveTextContent("❌ Error: Sync Timestamps");
    expect(dialog.getByText("Command debug_sync_timestamps not found <b>x</b>")).toBeInTheDocument();
    expect(document.querySelector("[role=dialog] b")).toBeNull();
  });

  it("lists the store file with a token only by its length", async () => {
    const { open } = openMenu(installFakeBridge({ storeFile: { accessToken: "secret-token-value", expiry: 5 } }));
    await open();
    const dialog = await run(/Test Store Access/);
    const text = dialog.getByText(/Store Contents/).textContent ?? "";
    expect(text).toContain('"accessToken": "18 chars"');
    expect(text).not.toContain("secret-token-value");
  });

  it("forces the token's expiry into the past and drops the page's token", async () => {
    setAccessToken("eyJ.a.b");
    const { fake, open } = openMenu(installFakeBridge({ storeFile: { expiry: Date.now() + 3_600_000 } }));
    await open();
    const before = Date.now();
    const entries = screen.getAllByRole("menuitem", { name: /Force Token Expiry/ });
    await userEvent.click(entries[1]); // the detailed one
    const dialog = within(await screen.findByRole("dialog"));
    const after = Date.now();
    expect(dialog.getByText(/Token is NOW EXPIRED!/)).toBeInTheDocument();
    // Ten seconds before the click, whenever a busy machine got to it.
    const expiry = fake.storeFile.expiry as number;
    expect(expiry).toBeGreaterThanOrEqual(before - 10_000);
    expect(expiry).toBeLessThanOrEqual(after - 10_000);
    expect(getAccessToken()).toBeNull();
  });

  it("reports an empty response cache", async () => {
    localStorage.setItem("authData", JSON.stringify({ userId: 42 }));
    const { open } = openMenu(installFakeBridge());
    await open();
    const dialog = await run(/Check \/me Cache/);
    await waitFor(() => expect(dialog.getByText(/Has Data: ❌ NO/)).toBeInTheDocument());
    expect(dialog.getByText(/No cached data/).textContent).toContain("User ID: 42");
  });
});
