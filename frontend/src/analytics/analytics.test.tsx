import { AxiosError } from "axios";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { useState } from "react";
import { MemoryRouter, Outlet, Route, Routes } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { fakeHttp, type SentRequest } from "../../test/http";
import { setAccessToken } from "../api/accessToken";
import { apiClient } from "../api/apiClient";
import { HelpTopic } from "../help/helpDialog";
import { userState } from "../state/atoms";
import { storedUserFrom } from "../state/records";
import AnalyticsScreen from "./AnalyticsScreen";
import { summaryRows, titleVariant } from "./panels/activitySummary";
import { classByName } from "./panels/websitesAndApplications";
import { pickerHint, pickerLabel } from "./RangePicker";

describe("panel rules", () => {
  it.each([
    ["Productive Time", "green"],
    ["Unproductive Time", "red"],
    ["Manual Time", "yellow"],
    ["Activity Time", "green"],
    ["Suspicious Activity Time", "green"],
    ["Unrated/Neutral Time", "slate"],
    ["Idle Time", "red"],
  ])("%s bars are %s", (title, variant) => {
    expect(titleVariant(title)).toBe(variant);
  });

  it("reads a list, a single object or nothing as rows", () => {
    expect(summaryRows([{ name: "Kim", percentage: 40, time: 60 }, { percentage: "x" }], "Dana")).toEqual([
      { name: "Kim", percentage: 40, time: 60 },
      { name: "Dana", percentage: 0, time: 0 },
    ]);
    expect(summaryRows({ percentage: 12, totalTimeTracked: 300, time: 5 }, "Dana")).toEqual([{ name: "Dana", percentage: 12, time: 300 }]);
    expect(summaryRows(undefined, "")).toEqual([{ name: "User", percentage: 0, time: 0 }]);
  });

  it("classes a site by the last list naming it", () => {
    const classes = classByName({
      "Top used Unrated Websites & Applications": [{ name: " Slack " }],
      "Top used Productive Websites & Applications": [{ name: "slack" }],
      "Top used Unproductive Websites & Applications": [{ name: "YouTube.com" }],
    });
    expect([classes.get("slack"), classes.get("youtube.com"), classes.get("figma.com")]).toEqual(["green", "red", undefined]);
  });

  it("falls back when a help topic has no text, and shows a topic's text formatted", () => {
    const { container, unmount } = render(<HelpTopic topic="noSuchTopic" fallback="Activity summary information" />);
    expect(container).toHaveTextContent("Activity summary information");
    unmount();
    render(<HelpTopic topic="manualTime" />);
    expect(screen.getByText("Users with Highest Manual Time").tagName).toBe("STRONG");
    expect(screen.getByText("Manual time is when users explicitly start/stop timers (e.g., offline work).").closest("p")).not.toBeNull();
  });

  it("names the range picker's next step", () => {
    const today = "2025-03-10";
    const start = new Date(2025, 2, 5);
    expect(pickerHint(new Date(2025, 2, 11), null, today)).toBe("This date is disabled");
    expect(pickerHint(new Date(2025, 2, 4), null, today)).toBe("Select a date");
    expect(pickerHint(start, { start }, today)).toBe("Select a start date");
    expect(pickerHint(new Date(2025, 2, 6), { start }, today)).toBe("Select an end date");
    expect(pickerHint(new Date(2025, 2, 6), { start, end: new Date(2025, 2, 10) }, today)).toBeNull();
    expect(pickerLabel({ start, end: new Date(2025, 2, 10) }).replace(/\u2009/g, " ")).toBe("Mar 5 – 10, 2025");
    expect(pickerLabel(null)).toBe("Custom");
  });
});

function dashboardReply(total: number) {
  return { data: { overview: { overview: { totalTimeTracked: total }, projectContributed: [] } } };
}

function renderAnalytics(userId: number | string = DEMO_USER.userId) {
  installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 } });
  setAccessToken("eyJtoken.a.b");
  const store = createStore();
  store.set(userState, { ...storedUserFrom(DEMO_USER), userId });
  render(
    <Provider store={store}>
      <MemoryRouter>
        <AnalyticsScreen />
      </MemoryRouter>
    </Provider>,
  );
}

describe("AnalyticsScreen", () => {
  it("asks for today first, and a late reply for an earlier range never replaces a newer one", async () => {
    const pending: { request: SentRequest; answer: (reply: unknown) => void }[] = [];
    // Each reply waits until the test releases it.
    apiClient.defaults.adapter = (config) =>
      new Promise((resolve) => {
        const request = { url: config.url ?? "", params: config.params as Record<string, string> };
        pending.push({
          request: { method: "GET", base: config.baseURL, url: request.url, authorization: undefined, body: request.params },
          answer: (data) => resolve({ data, status: 200, statusText: "", headers: {}, config }),
        });
      });
    renderAnalytics();
    await waitFor(() => expect(pending).toHaveLength(1));
    expect(pending[0].request.url).toBe("/logs/dashboard/42");
    const today = pending[0].request.body as Record<string, string>;
    expect(today).toMatchObject({ range: "day", type: "user" });
    expect(today.startDate).toBe(today.endDate);

    await act(() => Promise.resolve(pending[0].answer(dashboardReply(3600))));
    await screen.findByText("1h");
    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    // The day's figures never stand under the week's tab.
    expect(await screen.findByText("Loading dashboard…")).toBeInTheDocument();
    expect(screen.queryByText("1h")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("tab", { name: "Month" }));
    await waitFor(() => expect(pending).toHaveLength(3));
    await act(() => Promise.resolve(pending[2].answer(dashboardReply(7200))));
    await screen.findByText("2h");
    await act(() => Promise.resolve(pending[1].answer(dashboardReply(60))));
    expect(screen.getByText("2h")).toBeInTheDocument();
    expect(screen.queryByText("1m")).not.toBeInTheDocument();
  });

  // The fault this guards against: a month read "Nov 24 – Dec 25" on two panels and "Nov 25 – Dec 25"
  // on the websites panel for the one request, which asked from Nov 24.
  it("names on every panel the days the range's request asked for", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: Date.UTC(2026, 11, 25, 12) });
    const asked: Record<string, string>[] = [];
    apiClient.defaults.adapter = (config) => {
      asked.push(config.params as Record<string, string>);
      return Promise.resolve({ data: dashboardReply(3600), status: 200, statusText: "", headers: {}, config });
    };
    renderAnalytics();
    await screen.findByText("1h");
    await userEvent.click(screen.getByRole("tab", { name: "Month" }));
    await screen.findByText("Project Contributions");
    await waitFor(() => expect(asked.at(-1)).toMatchObject({ range: "month", startDate: "2026-11-24", endDate: "2026-12-25" }));
    const named = (panel: string) =>
      within(screen.getByRole("region", { name: panel }))
        .getAllByText(/Month \(/)
        .map((subtitle) => /Month \((.*)\)/.exec(subtitle.textContent.replace(/\u2009/g, " "))?.[1]);
    for (const panel of ["Overview", "Activity Summary", "Websites & Applications"]) {
      const subtitles = await waitFor(() => named(panel));
      expect(new Set(subtitles)).toEqual(new Set(["Nov 24 – Dec 25, 2026"]));
    }
  });

  it("shows a failed range as failed, not with the last range's figures", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    apiClient.defaults.adapter = (config) => {
      const week = (config.params as Record<string, string>).range === "week";
      const response = { data: week ? {} : dashboardReply(3600), status: week ? 500 : 200, statusText: "", headers: {}, config };
      return week ? Promise.reject(new AxiosError("Request failed with status code 500", "ERR_BAD_RESPONSE", config, null, response)) : Promise.resolve(response);
    };
    renderAnalytics();
    await screen.findByText("1h");
    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    expect(await screen.findByText("Could not load the dashboard for this range.")).toBeInTheDocument();
    expect(screen.queryByText("1h")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("tab", { name: "Day" }));
    await screen.findByText("1h");
  });

  it("sends nothing without a user id", async () => {
    vi.useFakeTimers();
    const sent = fakeHttp(() => ({ status: 200, data: dashboardReply(1) }));
    renderAnalytics("");
    // Until no timer or promise of the screen is left to run: whatever it would send has been sent.
    await act(() => vi.runAllTimersAsync());
    expect(screen.getByText("Loading dashboard…")).toBeInTheDocument();
    expect(sent).toHaveLength(0);
  });

  it("shows no figures offline, and loads them afresh when the connection is back", async () => {
    let minutes = 1;
    const sent = fakeHttp(() => ({ status: 200, data: dashboardReply(minutes * 60) }));
    let setOnline: (online: boolean) => void = () => {};
    function Layout() {
      const [isOnline, set] = useState(true);
      setOnline = set;
      return <Outlet context={{ isOnline }} />;
    }
    installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: Date.now() + 3_600_000 } });
    setAccessToken("eyJtoken.a.b");
    const store = createStore();
    store.set(userState, storedUserFrom(DEMO_USER));
    render(
      <Provider store={store}>
        <MemoryRouter>
          <Routes>
            <Route element={<Layout />}>
              <Route path="/" element={<AnalyticsScreen />} />
            </Route>
          </Routes>
        </MemoryRouter>
      </Provider>,
    );
    await screen.findByText("1m");
    act(() => setOnline(false));
    expect(screen.getByText(/Analytics is not available in offline mode/)).toBeInTheDocument();
    expect(screen.queryByText("1m")).toBeNull();
    expect(screen.getByRole("tabpanel")).toHaveTextContent(/^Analytics is not available in offline mode/);

    minutes = 2;
    const asked = sent.length;
    act(() => setOnline(true));
    // Not the old figures again while the new ones load.
    expect(screen.queryByText("1m")).toBeNull();
    await screen.findByText("2m");
    expect(sent.length).toBe(asked + 1);
  });

  it("offers a retry when the dashboard never arrives", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = true;
    fakeHttp(() => (fail ? { status: 500, data: { message: "down" } } : { status: 200, data: dashboardReply(60) }));
    renderAnalytics();
    await userEvent.click(await screen.findByRole("button", { name: "Try again" }));
    // Failing again, the focus is on the new Try again; once it loads, on the dashboard.
    await waitFor(() => expect(screen.getByRole("button", { name: "Try again" })).toHaveFocus());
    fail = false;
    await userEvent.click(await screen.findByRole("button", { name: "Try again" }));
    await screen.findByText("1m");
    await waitFor(() => expect(screen.getByRole("tabpanel")).toHaveFocus());
  });
});
