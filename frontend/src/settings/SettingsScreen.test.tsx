import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { Toaster } from "sonner";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { fakeHttp } from "../../test/http";
import { setAccessToken } from "../api/accessToken";
import { userState } from "../state/atoms";
import { storedUserFrom } from "../state/records";
import { SettingsScreen } from "./SettingsScreen";

const PROFILE = {
  employeeName: "Dana Reyes",
  employeeEmail: "dana@example.com",
  timezone: "GMT+1",
  weeklyOff: ["SATURDAY", "SUNDAY"],
  blurScreenshot: true,
  deleteScreenshots: false,
  editTimeAccess: true,
  approveManualTime: "NEEDS_MANAGER_APPROVAL",
  callTimeoutDisplay: "15 mins",
};

function renderSettings(
  setup: (fake: FakeBridge) => void = () => {},
  profile: Record<string, unknown> = PROFILE,
  saveStatus: number | Promise<number> = 200,
  loadStatus: () => number = () => 200,
) {
  vi.spyOn(console, "log").mockImplementation(() => {});
  const fake = installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 } });
  setup(fake);
  setAccessToken("eyJtoken.a.b");
  localStorage.setItem("authData", JSON.stringify({ userId: 42 }));
  const sent = fakeHttp(async (request) =>
    request.method === "GET" && request.url === "/me"
      ? { status: loadStatus(), data: loadStatus() === 200 ? profile : {} }
      : request.method === "PATCH"
        ? { status: await saveStatus, data: { message: "nope" } }
        : undefined,
  );
  const store = createStore();
  store.set(userState, storedUserFrom(DEMO_USER));
  render(
    <Provider store={store}>
      <SettingsScreen />
      <Toaster />
    </Provider>,
  );
  return { fake, sent, store };
}

const section = (name: string) => within(screen.getByRole("region", { name }));

describe("SettingsScreen", () => {
  it("shows the profile and the organisation's preferences", async () => {
    renderSettings();
    expect(await screen.findByDisplayValue("Dana Reyes")).toBeInTheDocument();
    expect(screen.getByLabelText("Email")).toHaveValue("dana@example.com");
    expect(screen.getByLabelText("Email")).toBeDisabled();
    const prefs = section("Preferences");
    expect(prefs.getByLabelText("Blur Screenshots")).toHaveValue("Enabled");
    expect(prefs.getByLabelText("Can Delete Screenshots")).toHaveValue("No");
    expect(prefs.getByLabelText("Manual Time Approval")).toHaveValue("NEEDS MANAGER APPROVAL");
    expect(prefs.getByLabelText("Call Time Out")).toHaveValue("15 mins");
  });

  it("saves a changed name with the loaded zone, then a chosen zone as its offset", async () => {
    const { sent } = renderSettings();
    const save = () => screen.getByRole("button", { name: "Save Changes" });
    await screen.findByDisplayValue("Dana Reyes");
    expect(save()).toHaveAttribute("aria-disabled", "true");

    await userEvent.clear(screen.getByLabelText("Name"));
    await userEvent.type(screen.getByLabelText("Name"), "Dana R.");
    await userEvent.click(save());
    await waitFor(() => expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1));
    expect(sent.at(-1)).toMatchObject({ url: "/me", body: { employeeName: "Dana R.", timezone: "GMT+1" } });
    await waitFor(() => expect(save()).toHaveAttribute("aria-disabled", "true"));
    // The save says it was done.
    expect(await screen.findByText("Your profile was saved.")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("combobox", { name: "Timezone" }));
    await userEvent.type(screen.getByLabelText("Search timezone"), "ind");
    await userEvent.click(screen.getByRole("option", { name: /India/ }));
    expect(screen.getByRole("combobox", { name: "Timezone" })).toHaveTextContent("India (GMT+5:30)");
    await userEvent.click(save());
    await waitFor(() => expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(2));
    expect(sent.at(-1)?.body).toEqual({ employeeName: "Dana R.", timezone: "GMT+5:30" });
  });

  it("shows the saved zone, enables Save for any other choice and applies the saved zone to every screen", async () => {
    const { sent, store } = renderSettings(undefined, { ...PROFILE, timezone: "UTC" });
    // The section is drawn again once the profile has loaded.
    await screen.findByDisplayValue("Dana Reyes");
    const picker = screen.getByRole("combobox", { name: "Timezone" });
    expect(picker).toHaveTextContent("UTC");
    expect(picker).toHaveTextContent("GMT+0");
    const save = screen.getByRole("button", { name: "Save Changes" });
    expect(save).toHaveAttribute("aria-disabled", "true");

    await userEvent.click(picker);
    await userEvent.type(screen.getByLabelText("Search timezone"), "kingdom");
    await userEvent.click(screen.getByRole("option", { name: /United Kingdom/ }));
    expect(picker).toHaveTextContent("United Kingdom (GMT+");
    expect(save).toHaveAttribute("aria-disabled", "false");
    await userEvent.click(save);
    await waitFor(() => expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1));
    await waitFor(() => expect(store.get(userState).userTimezone).toBe((sent.at(-1)?.body as { timezone: string }).timezone));
    // And the stored sign-in record, which the next start of the program restores the session from.
    expect(JSON.parse(localStorage.getItem("authData") ?? "{}")).toEqual({ userId: 42, userTimezone: store.get(userState).userTimezone });
  });

  it("lists the country the typed text names first, opens on the saved zone and shows it by name", async () => {
    renderSettings(undefined, { ...PROFILE, timezone: "Asia-JP-GMT9-16" });
    await screen.findByDisplayValue("Dana Reyes");
    const picker = screen.getByRole("combobox", { name: "Timezone" });
    expect(picker).toHaveTextContent("Japan (GMT+9)");
    picker.focus();
    await userEvent.keyboard("{Enter}");
    const search = screen.getByLabelText("Search timezone");
    const saved = screen.getByRole("option", { name: "Japan (GMT+9)" });
    expect(saved).toHaveAttribute("aria-selected", "true");
    expect(search).toHaveAttribute("aria-activedescendant", saved.id);

    await userEvent.type(search, "india");
    expect(within(screen.getByRole("listbox")).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "🇮🇳India (GMT+5:30)",
      "🇰🇲Comoros (GMT+3)",
      "🇲🇬Madagascar (GMT+3)",
      "🇲🇺Mauritius (GMT+4)",
      "🇸🇨Seychelles (GMT+4)",
      "🇲🇻Maldives (GMT+5)",
    ]);
    await userEvent.keyboard("{Enter}");
    expect(picker).toHaveTextContent("India (GMT+5:30)");
  });

  it("lists a saved offset no row carries, opens on it, and marks the row Enter takes while typing", async () => {
    const { sent } = renderSettings(undefined, { ...PROFILE, timezone: "GMT+0" });
    await screen.findByDisplayValue("Dana Reyes");
    const picker = screen.getByRole("combobox", { name: "Timezone" });
    expect(picker).toHaveTextContent("GMT+0");
    picker.focus();
    await userEvent.keyboard("{Enter}");
    const search = screen.getByLabelText("Search timezone");
    const saved = screen.getByRole("option", { name: "GMT+0" });
    expect(screen.getByText("Saved zone")).toBeInTheDocument();
    expect(saved).toHaveAttribute("aria-selected", "true");
    expect(search).toHaveAttribute("aria-activedescendant", saved.id);

    // "utc" is the zones on UTC, not every zone; the first is marked, and it is the one Enter takes.
    await userEvent.type(search, "utc");
    const found = within(screen.getByRole("listbox")).getAllByRole("option");
    expect(found.length).toBeLessThan(30);
    expect(found.every((option) => option.textContent?.includes("GMT+0"))).toBe(true);
    expect(search).toHaveAttribute("aria-activedescendant", found[0].id);
    await userEvent.clear(search);
    await userEvent.type(search, "utc+5:30");
    const india = screen.getByRole("option", { name: "India (GMT+5:30)" });
    expect(search).toHaveAttribute("aria-activedescendant", india.id);
    await userEvent.keyboard("{ArrowDown}");
    expect(search).toHaveAttribute("aria-activedescendant", screen.getByRole("option", { name: "Sri Lanka (GMT+5:30)" }).id);
    await userEvent.keyboard("{Enter}");
    expect(picker).toHaveTextContent("Sri Lanka (GMT+5:30)");

    // Once another zone is chosen, the saved offset is no longer offered, and nothing was saved.
    await userEvent.click(picker);
    expect(screen.getByRole("option", { name: "Sri Lanka (GMT+5:30)" })).toHaveAttribute("aria-selected", "true");
    expect(screen.queryByText("Saved zone")).toBeNull();
    expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(0);
  });

  it("picks a zone and saves it without the mouse", async () => {
    const { sent } = renderSettings();
    await screen.findByDisplayValue("Dana Reyes");
    const picker = screen.getByRole("combobox", { name: "Timezone" });
    picker.focus();
    await userEvent.keyboard("{Enter}");
    expect(screen.getByLabelText("Search timezone")).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    await waitFor(() => expect(picker).toHaveFocus());

    // Typing on the closed picker opens it with the text as the search.
    await userEvent.keyboard("kolk");
    expect(screen.getByLabelText("Search timezone")).toHaveValue("kolk");
    await userEvent.keyboard("{ArrowDown}");
    expect(screen.getByLabelText("Search timezone")).toHaveAttribute("aria-activedescendant", screen.getByRole("option", { name: /India/ }).id);
    await userEvent.keyboard("{Enter}");
    expect(picker).toHaveTextContent("India (GMT+5:30)");
    await waitFor(() => expect(picker).toHaveFocus());
    await userEvent.tab();
    expect(screen.getByRole("button", { name: "Save Changes" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1));
    expect(sent.at(-1)?.body).toMatchObject({ timezone: "GMT+5:30" });
    // Save Changes keeps the keyboard's place through the save.
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Changes" })).toHaveAttribute("aria-disabled", "true"));
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Changes" })).toHaveFocus());
    // Enter on it again sends nothing.
    await userEvent.keyboard("{Enter}");
    expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1);
  });

  it("keeps what was done while a save was under way: the name typed, the picker opened, its search and the focus", async () => {
    let answer!: (status: number) => void;
    const { sent } = renderSettings(undefined, PROFILE, new Promise<number>((resolve) => (answer = resolve)));
    await screen.findByDisplayValue("Dana Reyes");
    const name = screen.getByLabelText("Name");
    await userEvent.type(name, "!");
    await userEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    await waitFor(() => expect(sent.filter((r) => r.method === "PATCH")).toHaveLength(1));

    // The service has not answered yet.
    await userEvent.type(name, "?");
    await userEvent.click(screen.getByRole("combobox", { name: "Timezone" }));
    await waitFor(() => expect(screen.getByLabelText("Search timezone")).toHaveFocus());
    await userEvent.keyboard("kolk");
    answer(200);
    expect(await screen.findByText("Your profile was saved.")).toBeInTheDocument();
    // The name typed after the save is a change still to save.
    await waitFor(() => expect(screen.getByRole("button", { name: "Save Changes" })).toHaveAttribute("aria-disabled", "false"));

    expect(screen.getByLabelText("Search timezone")).toHaveFocus();
    expect(screen.getByLabelText("Search timezone")).toHaveValue("kolk");
    expect(screen.getByRole("option", { name: "India (GMT+5:30)" })).toBeInTheDocument();
    expect(name).toHaveValue("Dana Reyes!?");
    expect(sent.at(-1)?.body).toEqual({ employeeName: "Dana Reyes!", timezone: "GMT+1" });
  });

  it("shows a profile that could not be loaded as a failure with Try again, not as empty fields", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    let status = 500;
    renderSettings(undefined, PROFILE, 200, () => status);
    const alert = await section("My Profile").findByRole("alert");
    expect(alert).toHaveTextContent("Your profile could not be loaded.");
    expect(screen.queryByLabelText("Name")).toBeNull();
    expect(screen.queryByRole("button", { name: "Save Changes" })).toBeNull();
    expect(section("Preferences").getByText("Shown once your profile has loaded.")).toBeInTheDocument();

    status = 200;
    await userEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByDisplayValue("Dana Reyes")).toBeInTheDocument();
    expect(section("Preferences").getByLabelText("Blur Screenshots")).toHaveValue("Enabled");
  });

  it("shows a failed save and logs only its status and path", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    renderSettings(undefined, PROFILE, 500);
    await screen.findByDisplayValue("Dana Reyes");
    await userEvent.type(screen.getByLabelText("Name"), "!");
    await userEvent.click(screen.getByRole("button", { name: "Save Changes" }));
    expect(await screen.findByText("Your profile could not be saved. Please try again.")).toBeInTheDocument();
    expect(screen.getByLabelText("Name")).toHaveValue("Dana Reyes!");
    const lines = logged.mock.calls.map((call) => call.map(String).join(" "));
    expect(lines.some((line) => line.includes("/me") && line.includes("500"))).toBe(true);
    expect(lines.join("\n")).not.toMatch(/eyJtoken|Authorization|headers/i);
  });

  it("asks for at least a minute before the reminder", async () => {
    renderSettings();
    await screen.findByDisplayValue("Dana Reyes");
    const field = section("Reminder").getByLabelText("If I haven't tracked time in");
    await userEvent.clear(field);
    expect(await screen.findByText("Enter a number of minutes.")).toBeInTheDocument();
    await userEvent.type(field, "0");
    expect(screen.getByText("Enter at least 1 minute.")).toBeInTheDocument();
    expect(field).toHaveAttribute("aria-invalid", "true");
    expect(JSON.parse(localStorage.getItem("timeTrackReminderSettings")!)).toMatchObject({ idleMins: 5 });
    await userEvent.clear(field);
    await userEvent.type(field, "12");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(JSON.parse(localStorage.getItem("timeTrackReminderSettings")!)).toMatchObject({ idleMins: 12 });
  });

  it("launch at sign-in follows the autostart entry and takes auto-start tracking with it", async () => {
    renderSettings((fake) => {
      fake.autostart = true;
    });
    const launch = screen.getByRole("switch", { name: "Launch at sign-in" });
    await waitFor(() => expect(launch).toBeChecked());
    const auto = screen.getByRole("switch", { name: "Auto-start Tracking Each Day" });
    await userEvent.click(auto);
    expect(localStorage.getItem("autoStartTracking_42")).toBe("true");

    await userEvent.click(launch);
    await waitFor(() => expect(launch).not.toBeChecked());
    expect(auto).not.toBeChecked();
    expect(auto).toBeDisabled();
    expect(localStorage.getItem("launchAtSignin_42")).toBe("false");
    expect(localStorage.getItem("autoStartTracking_42")).toBe("false");
    expect(screen.getByText('Enable "Launch at sign-in" to use this option.')).toBeInTheDocument();
    await userEvent.click(screen.getByText("Auto-start Tracking Each Day"));
    expect(await screen.findByText("You need to enable 'Launch at sign-in' to access this feature.")).toBeInTheDocument();
  });

  it("reverts launch at sign-in when the program refuses the change", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { fake } = renderSettings((f) => {
      f.fail("enable_autostart", "Failed to write the autostart entry");
    });
    const launch = screen.getByRole("switch", { name: "Launch at sign-in" });
    await waitFor(() => expect(launch).toBeEnabled());
    await userEvent.click(launch);
    await waitFor(() => expect(fake.commandNames()).toContain("enable_autostart"));
    await waitFor(() => expect(launch).toBeEnabled());
    expect(launch).not.toBeChecked();
  });

  it("keeps the organisation's weekly off days out of the reminder", async () => {
    renderSettings();
    await screen.findByDisplayValue("Dana Reyes");
    const reminder = section("Reminder");
    await waitFor(() => expect(reminder.getByRole("button", { name: "Sat" })).toBeDisabled());
    expect(reminder.getByRole("button", { name: "Sun" })).toHaveAttribute("title", "SUNDAY is a weekly off day");
    expect(JSON.parse(localStorage.getItem("timeTrackReminderSettings")!)).toMatchObject({ days: ["1", "2", "3", "4", "5"] });
    await userEvent.click(reminder.getByRole("button", { name: "Wed" }));
    await userEvent.click(reminder.getByRole("button", { name: "From later" }));
    expect(JSON.parse(localStorage.getItem("timeTrackReminderSettings")!)).toEqual({
      enabled: false,
      days: ["1", "2", "4", "5"],
      from: "09:15",
      to: "18:00",
      idleMins: 5,
    });
    // The times read on a 12-hour clock as every other time of the screens, and step from the keyboard.
    const to = reminder.getByRole("spinbutton", { name: "To" });
    expect((to as HTMLInputElement).value).toMatch(/^6:00\sPM$/);
    to.focus();
    await userEvent.keyboard("{ArrowUp}");
    expect(to).toHaveAttribute("aria-valuetext", expect.stringMatching(/^6:15\sPM$/));
    expect(JSON.parse(localStorage.getItem("timeTrackReminderSettings")!)).toMatchObject({ to: "18:15" });
  });
});
