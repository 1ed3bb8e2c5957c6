import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { getAccessToken, setAccessToken } from "../api/accessToken";
import { AvatarMenu } from "./AvatarMenu";
import { formatInstant } from "../format/dates";
import { localZone } from "../time/zonedTime";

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
  it("shows a command's record as indented JSON, and Close Window closes it and the menu", async () => {
    const { open } = openMenu(installFakeBridge().on("debug_user_context", () => ({ success: true, mode: "online" })));
    await open();
    const dialog = await run(/User Context/);
    expect(dialog.getByRole("heading")).toHaveTextContent("👤 User Context - Debug Results");
    expect(dialog.getByText(/Generated at:/)).toHaveTextContent(/^Generated at: [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}:\d{2} [AP]M$/);
    expect(dialog.getByText(/"mode": "online"/).textContent).toBe('{\n  "success": true,\n  "mode": "online"\n}');
    // The menu stays open under the result.
    expect(screen.getByRole("menu", { hidden: true })).toBeInTheDocument();
    await userEvent.click(dialog.getByRole("button", { name: "✕ Close Window" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await waitFor(() => expect(screen.queryByRole("menu")).not.toBeInTheDocument());
    await waitFor(() => expect(screen.getByRole("button", { name: "Account menu" })).toHaveFocus());
  });

  it("shows the session's tokens only by presence, length and expiry, so neither reaches the screen or the clipboard", async () => {
    const claims = btoa(JSON.stringify({ sub: "dana@x.example", exp: 2_000_000_000 })).replace(/=+$/, "");
    const access = `eyJhbGciOiJIUzI1NiJ9.${claims}.access-signature`;
    const refresh = `eyJhbGciOiJIUzI1NiJ9.${claims}.refresh-signature-longer`;
    const reply = (accessToken: string, refreshToken: string) => ({
      success: true,
      mode: "online",
      user: { fullName: "Dana Reyes", email: "dana@x.example" },
      access_token: accessToken,
      refresh_token: refreshToken,
      expires_in: 3600,
      message: null,
    });
    const fake = installFakeBridge().on("get_desktop_auth_status", () => reply(access, refresh));
    const { open } = openMenu(fake);
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: (text: string) => Promise.resolve(void copied.push(text)) },
    });
    await open();
    const before = Date.now();
    const dialog = await run(/Get Auth Status/);
    const after = Date.now();
    expect(dialog.getByRole("heading")).toHaveTextContent("🔍 Get Auth Status - Debug Results");
    const text = dialog.getByText(/Authentication Status/).textContent ?? "";
    const accessExpiry = text.match(/Access Token: ✅ Present, (\d+) chars, expires (.+)/);
    expect(accessExpiry?.[1]).toBe(String(access.length));
    // Now plus the reply's 3600 s, whenever a busy machine got to it (to the second shown).
    // Written as every screen writes dates ("May 18, 2033, 3:33:20 AM"), not the platform's "5/18/2033, …".
    const written = (ms: number) => formatInstant(ms, "dateTimeSeconds", localZone());
    const shownAt: string[] = [];
    for (let second = Math.floor(before / 1000); second <= Math.floor(after / 1000); second++)
      shownAt.push(written(second * 1000 + 3_600_000));
    expect(shownAt).toContain(accessExpiry?.[2]);
    expect(accessExpiry?.[2]).toMatch(/^[A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2}:\d{2} [AP]M$/);
    expect(text).toContain(`Refresh Token: ✅ Present, ${refresh.length} chars, expires ${written(2_000_000_000_000)}`);
    expect(text).toContain("User: Dana Reyes");
    await userEvent.click(dialog.getByRole("button", { name: /Copy to Clipboard/ }));
    await waitFor(() => expect(copied).toHaveLength(1));
    for (const shown of [document.body.textContent ?? "", copied[0]]) {
      for (const secret of [access, refresh, claims, "signature"]) expect(shown).not.toContain(secret);
    }
    await userEvent.click(dialog.getByRole("button", { name: "✕ Close Window" }));
    await open();

    // No token at all, or one without a stated expiry.
    fake.on("get_desktop_auth_status", () => reply("", "opaque-refresh"));
    const again = await run(/Get Auth Status/);
    expect(again.getByText(/Access Token: ❌ Not present/)).toBeInTheDocument();
    expect(again.getByText(/Refresh Token: ✅ Present, 14 chars, expiry unknown/)).toBeInTheDocument();
    expect(document.body.textContent).not.toContain("opaque-refresh");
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
