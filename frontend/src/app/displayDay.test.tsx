// The screens that show the service's days read "today", their ranges and
// every day boundary in the user's display zone, never in the computer's: a
// quarter of an hour before the computer's midnight it is already the next
// morning in India, and both screens ask for that day and put each minute on
// the day it was worked there.
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { MemoryRouter } from "react-router-dom";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge } from "../../test/fakeBridge";
import { setAccessToken } from "../api/accessToken";
import { apiClient } from "../api/apiClient";
import AnalyticsScreen from "../analytics/AnalyticsScreen";
import EditTimeScreen from "../editTime/EditTimeScreen";
import { defaultUserState, userState } from "../state/atoms";
import { dateInZone, localDate, wallClockToUnix } from "../time/zonedTime";

// 23:45 on the computer's clock (23:45 UTC on a computer kept in UTC).
const NOW = new Date(2026, 11, 24, 23, 45).getTime();
// A saved zone already in the next day: India, unless the computer is that far ahead itself.
const SAVED = ["Asia/Kolkata", "Pacific/Kiritimati"].find((zone) => dateInZone(NOW, zone) === "2026-12-25")!;
const midnight = wallClockToUnix("2026-12-25", "00:00", SAVED)! * 1000;
const iso = (secondsFromMidnight: number) => new Date(midnight + secondsFromMidnight * 1000).toISOString();

// As a service that reads its dates as UTC days answers: the minute after the user's midnight is
// dated the day before, as is the block that runs across that midnight.
const log = (from: number, to: number) => ({
  date: "2026-12-24",
  startISO: iso(from),
  endISO: iso(to),
  session: to - from,
  project: "Website",
  task: "Layout",
});
const LOGS = [log(-120, 0), log(0, 59)];
const BLOCKS = [{ date: "2026-12-24", timeFromISO: iso(-120), timeToISO: iso(59), type: "Computer Time" }];

let asked: { url: string; params: Record<string, string> }[] = [];

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.setSystemTime(NOW);
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  installFakeBridge({ session: DEMO_USER.email, storeFile: { expiry: NOW + 3_600_000 } });
  setAccessToken("eyJtoken.a.b");
  asked = [];
  apiClient.defaults.adapter = (config) => {
    const params = (config.params ?? {}) as Record<string, string>;
    asked.push({ url: config.url ?? "", params });
    const data = config.url?.startsWith("/logs/timeline/")
      ? { data: { activityLogs: LOGS, ...(params.range === "day" ? { timeline: BLOCKS } : {}) } }
      : { data: { overview: { overview: { totalTimeTracked: 59 }, projectContributed: [] } } };
    return Promise.resolve({ data, status: 200, statusText: "", headers: {}, config });
  };
});

function mount(screenElement: React.ReactElement) {
  const store = createStore();
  store.set(userState, { ...defaultUserState, userId: 42, userName: "Dana", userTimezone: SAVED });
  return render(
    <Provider store={store}>
      <MemoryRouter>{screenElement}</MemoryRouter>
    </Provider>,
  );
}

const requested = (prefix: string) => asked.filter((request) => request.url.startsWith(prefix)).map((request) => request.params);

describe("the display zone's day", () => {
  it("is the computer's next day here", () => {
    expect(localDate(new Date(NOW))).toBe("2026-12-24");
    expect(SAVED).toBeDefined();
  });

  it("is today on Analytics and on Edit Time, for the day and for the week", async () => {
    const analytics = mount(<AnalyticsScreen />);
    await screen.findByText("59s");
    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    await vi.waitFor(() => expect(requested("/logs/dashboard/")).toHaveLength(2));
    analytics.unmount();

    mount(<EditTimeScreen />);
    await screen.findByRole("table");
    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    await vi.waitFor(() => expect(requested("/logs/timeline/")).toHaveLength(2));

    expect(requested("/logs/dashboard/")).toEqual([
      { range: "day", type: "user", startDate: "2026-12-25", endDate: "2026-12-25" },
      { range: "week", type: "user", startDate: "2026-12-19", endDate: "2026-12-25" },
    ]);
    expect(requested("/logs/timeline/")).toEqual([
      { range: "day", date: "2026-12-25" },
      { range: "custom", startDate: "2026-12-19", endDate: "2026-12-25" },
    ]);
  });

  it("holds on Edit Time the minute worked after midnight, and the day before keeps only its own", async () => {
    mount(<EditTimeScreen />);
    // Today's strip shows the block from midnight on, not the part of it worked the day before.
    expect(await screen.findByRole("button", { name: "Block from 12:00 AM to 12:00 AM (Computer Time)" })).toBeInTheDocument();

    await userEvent.click(screen.getByRole("tab", { name: "Week" }));
    const before = await screen.findByRole("button", { name: "Computer Time on Dec 24, 2026" });
    const after = screen.getByRole("button", { name: "Computer Time on Dec 25, 2026" });
    expect(before).toHaveAttribute("title", expect.stringMatching(/^Computer Time: 2m \(/));
    expect(after).toHaveAttribute("title", expect.stringMatching(/^Computer Time: 59s \(/));

    const rows = within(screen.getByRole("table")).getAllByRole("row").slice(1);
    expect(rows.map((row) => within(row).getAllByRole("cell").slice(0, 4).map((cell) => cell.textContent?.replace(/\s/g, " ")))).toEqual([
      ["Dec 24, 2026", "11:58 PM", "12:00 AM", "2m"],
      ["Dec 25, 2026", "12:00 AM", "12:00 AM", "59s"],
    ]);

    // Choosing a day's bar lists that day's logs alone.
    await userEvent.click(after);
    const chosen = within(screen.getByRole("table")).getAllByRole("row").slice(1);
    expect(chosen).toHaveLength(1);
    expect(chosen[0]).toHaveTextContent("Dec 25, 2026");
  });
});
