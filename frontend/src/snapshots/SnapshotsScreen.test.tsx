import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { fakeHttp } from "../../test/http";
import { userState, defaultUserState } from "../state/atoms";
import SnapshotsScreen from "./SnapshotsScreen";
import { playbackProblem } from "./Viewers";

const SHOT = { url: "/a.webp", metadata: { captureTime: Date.UTC(2025, 2, 5, 9, 7) / 1000, appName: "Code" } };
const OPEN_CODE = { name: /^Open the screenshot of Code taken / };

function renderSnapshots(fail: { screenshots?: () => boolean; recordings?: () => boolean }, shots: object[] = [SHOT]) {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fakeHttp((request) => {
    if (request.url === "/media/my/screenshots")
      return fail.screenshots?.() ? { status: 500, data: {} } : { status: 200, data: { data: { screenshots: shots } } };
    if (request.url === "/media/my/recordings") return fail.recordings?.() ? { status: 500, data: {} } : { status: 200, data: { data: { recordings: [] } } };
    return undefined;
  });
  const store = createStore();
  store.set(userState, { ...defaultUserState, userId: "42", userTimezone: "UTC" });
  render(
    <Provider store={store}>
      <SnapshotsScreen />
    </Provider>,
  );
}

describe("SnapshotsScreen", () => {
  it("names each thumbnail and View All by what it opens and when, under headings one level below the screen's", async () => {
    renderSnapshots({}, [SHOT, { ...SHOT, url: "/b.webp", metadata: { ...SHOT.metadata, captureTime: SHOT.metadata.captureTime + 120, appName: "Code 2" } }]);
    const thumbnails = await screen.findAllByRole("button", { name: /^Open the screenshot of Code/ });
    expect(thumbnails.map((button) => button.getAttribute("aria-label")).sort()).toEqual([
      "Open the screenshot of Code (Screen 2) taken Mar 5, 2025, 9:09 AM",
      "Open the screenshot of Code taken Mar 5, 2025, 9:07 AM",
    ]);
    const hour = screen.getByRole("heading", { level: 2 });
    expect(hour).toHaveTextContent(/9:00.*9:59/);
    expect(screen.getByRole("button", { name: /^View All/i })).toHaveAccessibleName(`View all 2 screenshots of ${hour.textContent}`);
    expect(screen.queryByRole("heading", { level: 3 })).toBeNull();
  });


  it("shows the screenshots when only the recordings failed, and the recordings' own failure with a retry", async () => {
    let recordingsFail = true;
    renderSnapshots({ recordings: () => recordingsFail });
    expect(await screen.findByRole("button", OPEN_CODE)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("tab", { name: "Screen Recordings" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Your recordings could not be loaded.");
    recordingsFail = false;
    await userEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("No recordings match your filters.")).toBeInTheDocument();
  });

  it("says so when the service marks screenshots as sample data, and only then", async () => {
    renderSnapshots({}, [SHOT, { ...SHOT, url: "/b.webp", sample: true }]);
    expect(await screen.findByRole("note")).toHaveTextContent("Sample data: the screenshots of the days before your first upload");
  });

  it("shows no sample note for the user's own screenshots", async () => {
    renderSnapshots({});
    expect(await screen.findByRole("button", OPEN_CODE)).toBeInTheDocument();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("says a failed screenshot load failed, not that there are none", async () => {
    let fail = true;
    renderSnapshots({ screenshots: () => fail });
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Your screenshots could not be loaded.");
    expect(screen.queryByText("No screenshots found.")).toBeNull();
    fail = false;
    await userEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", OPEN_CODE)).toBeInTheDocument();
  });

  it("filters by app from the keyboard and gives the focus back to what opened each view", async () => {
    renderSnapshots({});
    const open = await screen.findByRole("button", OPEN_CODE);
    const apps = screen.getByRole("combobox", { name: "Filter by App" });
    expect(apps).toHaveAttribute("aria-expanded", "false");
    apps.focus();
    await userEvent.keyboard("{ArrowDown}");
    expect(apps).toHaveAttribute("aria-expanded", "true");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(apps).toHaveFocus();
    // Typing opens it with the text as the search; the arrows mark, Enter picks and the focus comes back.
    await userEvent.keyboard("co{ArrowDown}");
    expect(screen.getByRole("option", { name: "Code" }).id).toBe(screen.getByRole("combobox", { name: "Search apps and websites" }).getAttribute("aria-activedescendant"));
    await userEvent.keyboard("{Enter}");
    expect(apps).toHaveTextContent("Code");
    expect(apps).toHaveFocus();

    const viewAll = screen.getByRole("button", { name: /View All/i });
    viewAll.focus();
    await userEvent.keyboard("{Enter}");
    const all = await screen.findByRole("dialog", { name: /1 Screenshot/ });
    within(all).getByRole("button", OPEN_CODE).focus();
    await userEvent.keyboard("{Enter}");
    await screen.findByRole("dialog", { name: "Screenshot" });
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Screenshot" })).toBeNull());
    await waitFor(() => expect(within(all).getByRole("button", OPEN_CODE)).toHaveFocus());
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(viewAll).toHaveFocus());

    open.focus();
    await userEvent.keyboard("{Enter}");
    await screen.findByRole("dialog", { name: "Screenshot" });
    await userEvent.keyboard("{Escape}");
    await waitFor(() => expect(open).toHaveFocus());
  });

  it.each([
    [2, "The recording could not be downloaded. Check your connection and try again."],
    [3, "The recording is damaged and cannot be decoded."],
    [4, "The recording was not found, or its format is not supported here."],
    [null, "The recording could not be loaded."],
  ])("a player error %j reads %j", (code, text) => {
    expect(playbackProblem(code === null ? null : ({ code } as MediaError))).toBe(text);
  });
});
