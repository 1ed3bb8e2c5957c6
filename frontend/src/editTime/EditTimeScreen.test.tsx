import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { retryAndAwaitTheNewTryAgain } from "../../test/retry";
import { fakeHttp, type SentRequest } from "../../test/http";
import { setAccessToken } from "../api/accessToken";
import { apiClient } from "../api/apiClient";
import { currentlyTrackingState, defaultUserState, userState } from "../state/atoms";
import EditTimeScreen from "./EditTimeScreen";

const today = new Date().toISOString().slice(0, 10);
const at = (clock: string) => `${today}T${clock}Z`;
const TIMELINE = {
  data: {
    activityLogs: [
      { date: today, start: "09:00:00", end: "09:00:10", startISO: at("09:00:00"), endISO: at("09:00:10"), session: 10, project: "Website", task: "Layout" },
    ],
    timeline: [{ date: today, timeFrom: "09:00:00", timeTo: "09:00:10", timeFromISO: at("09:00:00"), timeToISO: at("09:00:10"), type: "Computer Time" }],
  },
};

type Reply = { status: number; data?: unknown };

function renderScreen(timeline: () => Reply) {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  const asked: SentRequest[] = [];
  fakeHttp((request) => {
    if (!request.url.startsWith("/logs/timeline/")) return { status: 200, data: {} };
    asked.push(request);
    return timeline();
  });
  return { store: mount(), asked };
}

function mount() {
  const store = createStore();
  store.set(userState, { ...defaultUserState, userId: 42, userTimezone: "UTC" });
  render(
    <Provider store={store}>
      <EditTimeScreen />
    </Provider>,
  );
  return store;
}

const timelineSection = () => screen.getByRole("region", { name: "Timeline" });

afterEach(() => vi.useRealTimers());

describe("Edit Time", () => {
  it("shows a failed timeline as a failure with Try again, never as loading or as no data", async () => {
    let fail = true;
    renderScreen(() => (fail ? { status: 500, data: {} } : { status: 200, data: TIMELINE }));
    const alert = await within(timelineSection()).findByRole("alert");
    expect(alert).toHaveTextContent("The timeline could not be loaded.");
    expect(screen.queryByText("Loading timeline...")).toBeNull();
    expect(screen.queryByText("No data found")).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.queryByText(/Page \d+ of/)).toBeNull();
    // No figure stands beside the failure as if the day's were nothing.
    expect(screen.queryByText(/Total Time Tracked|Start Time|Last Activity|N\/A|Loading totals/)).toBeNull();

    // Failing again, the focus is on the new Try again; once it loads, on the timeline it brought.
    await retryAndAwaitTheNewTryAgain(alert);
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    // A run of ten seconds is drawn, and listed in the table below.
    expect(await screen.findByRole("button", { name: "Block from 9:00 AM to 9:00 AM (Computer Time)" })).toBeInTheDocument();
    await waitFor(() => expect(timelineSection()).toHaveFocus());
    expect(screen.getByRole("cell", { name: "10s" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText(/Total Time Tracked:/)).toHaveTextContent(/^Total Time Tracked: 10s$/);
  });

  it.each([
    ["a reply without activity logs", { status: 200, data: { data: {} } }],
    ["a refusal", { status: 403, data: { message: "no" } }],
  ] as const)("takes %s for a failure", async (_name, reply) => {
    renderScreen(() => reply);
    expect(await within(timelineSection()).findByRole("alert")).toHaveTextContent("The timeline could not be loaded.");
  });

  it("says which day Today is, in the user's zone, and no day on the week", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: Date.UTC(2026, 11, 25, 23, 30) });
    renderScreen(() => ({ status: 200, data: { data: { activityLogs: [], timeline: [] } } }));
    expect(await screen.findByText("Fri, Dec 25, 2026")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    expect(screen.queryByText("Fri, Dec 25, 2026")).toBeNull();
    await userEvent.click(screen.getByRole("tab", { name: "Today" }));
    expect(screen.getByText("Fri, Dec 25, 2026")).toBeInTheDocument();
  });

  it("says it is loading while the reply is outstanding, with no figure and no table under it", async () => {
    fakeHttp();
    let asked = false;
    apiClient.defaults.adapter = () => ((asked = true), new Promise(() => {}));
    mount();
    await vi.waitFor(() => expect(asked).toBe(true));
    expect(within(timelineSection()).getByText("Loading timeline...")).toBeInTheDocument();
    expect(screen.getByText("Loading totals...")).toBeInTheDocument();
    expect(screen.queryByText(/Total Time Tracked|Start Time|Last Activity|N\/A/)).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();
  });

  it("an empty day reads as one, and the last activity is the latest tracked end", async () => {
    renderScreen(() => ({ status: 200, data: { data: { activityLogs: [], timeline: [] } } }));
    // Every empty view says it one way.
    expect(await within(timelineSection()).findByText("No data found")).toBeInTheDocument();
    expect(screen.getByRole("cell", { name: "No data found" })).toBeInTheDocument();
    expect(screen.queryByText(/Page \d+ of/)).toBeNull();
    expect(screen.getByText(/Last Activity:/)).toHaveTextContent("Last Activity: N/A");
  });

  it("reads Active now while tracking and fetches the day again every minute and once after the stop", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { store, asked } = renderScreen(() => ({ status: 200, data: TIMELINE }));
    await screen.findByRole("button", { name: /^Block from/ });
    expect(screen.getByText(/Last Activity:/)).toHaveTextContent("Last Activity: 9:00 AM");

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "started" })));
    expect(screen.getByText(/Last Activity:/)).toHaveTextContent("Last Activity: Active now");
    expect(screen.getByText(/Total Time Tracked:/)).toHaveTextContent(/^Total Time Tracked: 10s$/);
    const before = asked.length;
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(asked).toHaveLength(before + 1);
    // A refresh keeps the day on screen while it loads.
    expect(screen.queryByText("Loading timeline...")).toBeNull();

    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, trackingStatus: "notTracking" })));
    await vi.waitFor(() => expect(asked).toHaveLength(before + 2));
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(asked).toHaveLength(before + 2);
    expect(screen.getByText(/Last Activity:/)).toHaveTextContent("Last Activity: 9:00 AM");
  });

  it("shows today's tracked work from the program before the service has it, in the week and the total", async () => {
    const { store } = renderScreen(() => ({ status: 200, data: { data: { activityLogs: [{ ...TIMELINE.data.activityLogs[0], session: 600 }, { date: today, project: "Break Time", session: 300 }] } } }));
    await vi.waitFor(() => expect(screen.getByText(/Total Time Tracked:/)).toHaveTextContent(/^Total Time Tracked: 10m$/));
    expect(screen.getByText(/^Breaks:/)).toHaveTextContent("Breaks: 5m");
    // The program counted 25 minutes of work today (its own total holds the 5-minute break too).
    act(() => store.set(currentlyTrackingState, (prev) => ({ ...prev, totalTrackedSeconds: 30 * 60 + 20, breakSeconds: 5 * 60 })));
    expect(screen.getByText(/Total Time Tracked:/)).toHaveTextContent("Total Time Tracked: 25m (15m not synced yet)");

    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    const bar = await screen.findByRole("button", { name: /^Computer Time on / });
    expect(bar).toHaveAttribute("title", expect.stringMatching(/^Computer Time: 25m /));
  });

  it("offers no adjustment until the pending ones are known, says when they could not be, and then offers what is left", async () => {
    installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 } });
    setAccessToken("eyJtoken.a.b");
    localStorage.setItem("authData", JSON.stringify({ userId: 42 }));
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    // Yesterday's gaps, so that all of them is over whatever the clock reads.
    const day = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);
    const on = (clock: string) => `${day}T${clock}Z`;
    const gap = (start: string, end: string) => ({ date: day, start, end, startISO: on(start), endISO: on(end), session: 60, project: "Untracked Time", editable: true });
    const logs = [gap("08:00:00", "08:10:00"), { ...TIMELINE.data.activityLogs[0], date: day, startISO: on("09:00:00"), endISO: on("09:00:10") }, gap("09:00:10", "09:20:00")];
    const pending = (start: string, end: string, times: object) => ({
      requestType: "manual",
      approvalStatus: "pending",
      requestedForDate: Date.parse(`${day}T00:00:00Z`) / 1000,
      ...times,
      metadata: { originalStartTime: start, originalEndTime: end },
    });
    const seconds = (clock: string) => Date.parse(on(clock)) / 1000;
    // The first gap asked for whole (a request that does not say its stretch); one minute of the second.
    const requests = [pending("08:00:00", "08:10:00", {}), pending("09:00:10", "09:20:00", { startTime: seconds("09:01:00"), endTime: seconds("09:02:00") })];
    let requestsFail = true;
    fakeHttp((request) => {
      if (request.url === "/me") return { status: 200, data: { editTimeAccess: true } };
      if (request.url.startsWith("/logs/timeline/")) return { status: 200, data: { data: { activityLogs: logs } } };
      if (request.url.endsWith("/current-user")) return requestsFail ? { status: 500, data: {} } : { status: 200, data: { activeRequests: requests } };
      return undefined;
    });
    mount();
    const alert = await screen.findByText(/Your pending time adjustments could not be checked/);
    await screen.findByRole("table");
    expect(screen.queryByRole("button", { name: "Edit Time" })).toBeNull();
    expect(screen.queryByRole("button", { name: /Request Approval/ })).toBeNull();

    requestsFail = false;
    await userEvent.click(within(alert.closest("[role=alert]") as HTMLElement).getByRole("button", { name: "Try again" }));
    const free = await screen.findByRole("button", { name: "Edit Time" });
    // The focus goes to the next action: the one log that can now be adjusted.
    await waitFor(() => expect(free).toHaveFocus());
    expect(free.closest("tr")).toHaveTextContent("9:00 AM");
    expect(free.closest("tr")).toHaveTextContent("Adjustment pending");
    expect(screen.getAllByRole("button", { name: "Edit Time" })).toHaveLength(1);
    expect(screen.getAllByText("Adjustment pending").map((badge) => badge.closest("tr")?.textContent?.includes("8:00 AM"))).toContain(true);

    // The rest of the half-claimed gap opens after the claimed minute, and says what is already asked.
    await userEvent.click(free);
    expect(await screen.findByText("Already requested: 9:01 AM – 9:02 AM (1m)")).toBeInTheDocument();
    expect(screen.getByRole("spinbutton", { name: "Start Time" })).toHaveAttribute("aria-valuenow", String(9 * 60 + 2));
    expect(screen.getByRole("spinbutton", { name: "End Time" })).toHaveAttribute("aria-valuenow", String(9 * 60 + 17));
  });
});
