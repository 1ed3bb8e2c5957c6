import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { retryAndAwaitTheNewTryAgain } from "../../test/retry";
import { fakeHttp } from "../../test/http";
import { userState, defaultUserState } from "../state/atoms";
import SnapshotsScreen from "./SnapshotsScreen";
import { playbackProblem } from "./Viewers";

const SHOT = { url: "/a.webp", metadata: { captureTime: Date.UTC(2025, 2, 5, 9, 7) / 1000, appName: "Code" } };
const OPEN_CODE = { name: /^Open the screenshot of Code taken / };

const RECORDING = { url: "http://service.example/media/files/recording.mp4?n=1", metadata: { captureTime: Date.UTC(2025, 2, 5, 9, 7, 31) / 1000 }, employee: { employeeName: "Demo User" } };

/**
 * Video elements that load as a browser's do: the metadata (a `seconds`-long
 * recording) after the source is set, a seek's end after `currentTime` is set,
 * and a frame that draws; `play` starts.
 */
function playableVideos(seconds: number, seek: "ends" | "never ends" = "ends", frame = true) {
  const later = (element: HTMLMediaElement, type: string) => window.setTimeout(() => element.dispatchEvent(new Event(type)), 0);
  vi.spyOn(HTMLMediaElement.prototype, "duration", "get").mockReturnValue(seconds);
  vi.spyOn(HTMLMediaElement.prototype, "src", "set").mockImplementation(function (this: HTMLMediaElement, url: string) {
    this.setAttribute("src", url);
    later(this, "loadedmetadata");
  });
  vi.spyOn(HTMLMediaElement.prototype, "currentTime", "set").mockImplementation(function (this: HTMLMediaElement) {
    if (seek === "ends") later(this, "seeked");
  });
  vi.spyOn(HTMLMediaElement.prototype, "readyState", "get").mockReturnValue(frame ? HTMLMediaElement.HAVE_ENOUGH_DATA : HTMLMediaElement.HAVE_METADATA);
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue();
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/jpeg;base64,AA==");
}

function renderSnapshots(
  fail: { screenshots?: () => boolean; recordings?: () => boolean },
  shots: object[] = [SHOT],
  recordings: object[] = [],
) {
  vi.spyOn(console, "error").mockImplementation(() => {});
  fakeHttp((request) => {
    if (request.url === "/media/my/screenshots")
      return fail.screenshots?.() ? { status: 500, data: {} } : { status: 200, data: { data: { screenshots: shots } } };
    if (request.url === "/media/my/recordings") return fail.recordings?.() ? { status: 500, data: {} } : { status: 200, data: { data: { recordings } } };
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

  it("says a failed screenshot load failed, not that there are none; Try again leaves the focus where the next action is", async () => {
    let fail = true;
    renderSnapshots({ screenshots: () => fail });
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Your screenshots could not be loaded.");
    expect(screen.queryByText("No screenshots found.")).toBeNull();
    // Failing again: on the new Try again; once they load: on what came.
    await retryAndAwaitTheNewTryAgain(alert);
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("button", OPEN_CODE)).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole("tabpanel", { name: "Screenshots" })).toHaveFocus());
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
    await waitFor(() => expect(apps).toHaveFocus());
    // Typing opens it with the text as the search; the arrows mark, Enter picks and the focus comes back.
    await userEvent.keyboard("co{ArrowDown}");
    expect(screen.getByRole("option", { name: "Code" }).id).toBe(screen.getByRole("combobox", { name: "Search apps and websites" }).getAttribute("aria-activedescendant"));
    await userEvent.keyboard("{Enter}");
    expect(apps).toHaveTextContent("Code");
    await waitFor(() => expect(apps).toHaveFocus());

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

  it("shows a kept recording by when it was taken and how long it runs, never as a live recording", async () => {
    playableVideos(6);
    renderSnapshots({}, [SHOT], [RECORDING]);
    await userEvent.click(await screen.findByRole("tab", { name: "Screen Recordings" }));
    const card = (await screen.findByRole("button", { name: "Play the recording of Mar 5, 2025, 9:07 AM" })).closest("figure")!;
    await within(card).findByText("· 0:06");
    expect(within(card).getAllByText("0:06")).toHaveLength(1); // the preview's own badge
    expect(card).toHaveTextContent("Mar 5, 2025, 9:07 AM");
    expect(card).toHaveTextContent("Demo User");
    expect(card.querySelector("figcaption p")).toHaveTextContent("Mar 5, 2025, 9:07 AM");
    expect(card).not.toHaveTextContent("REC");
  });

  it.each([
    [true, "the frame it holds as the still"],
    [false, "no still, but its length"],
  ])("a seek that never ends, with a frame held %s, shows %s", async (frame) => {
    playableVideos(6, "never ends", frame);
    renderSnapshots({}, [SHOT], [RECORDING]);
    await userEvent.click(await screen.findByRole("tab", { name: "Screen Recordings" }));
    const card = (await screen.findByRole("button", { name: /^Play the recording of / })).closest("figure")!;
    await within(card).findByText("· 0:06");
    if (frame) await waitFor(() => expect(card.querySelector("img")).not.toBeNull(), { timeout: 8000 });
    else expect(await within(card).findByText("Preview unavailable", {}, { timeout: 8000 })).toBeInTheDocument();
  });

  it("plays a recording in a player with one way to close, and a failed load covers no controls", async () => {
    playableVideos(6);
    renderSnapshots({}, [SHOT], [RECORDING]);
    await userEvent.click(await screen.findByRole("tab", { name: "Screen Recordings" }));
    const preview = await screen.findByRole("button", { name: /^Play the recording of / });
    await userEvent.click(preview);
    const player = await screen.findByRole("dialog", { name: "Recording player" });
    const video = player.querySelector("video")!;
    expect(video.getAttribute("src")).toBe(RECORDING.url);
    expect(within(player).getAllByRole("button", { name: /close/i })).toHaveLength(1);
    expect(await within(player).findByRole("button", { name: "Pause" })).toBeInTheDocument();
    video.dispatchEvent(new Event("loadedmetadata"));
    expect(await within(player).findByText("0:00 / 0:06")).toBeInTheDocument();

    video.dispatchEvent(new Event("error"));
    expect(await within(player).findByRole("alert")).toHaveTextContent("This recording cannot be played.");
    expect(within(player).queryByRole("button", { name: /^(Play|Pause)$/ })).toBeNull();
    await userEvent.click(within(player).getByRole("button", { name: "Close" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(preview).toHaveFocus());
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
