import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { describe, expect, it, vi } from "vitest";
import { DEMO_USER, installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { pageLoader } from "../navigation/pageLoader";
import { currentlyTrackingState, userState } from "../state/atoms";
import { storedUserFrom } from "../state/records";
import { localDate } from "../timer/commands";
import { DayClock } from "../tracking/DayClock";
import { AppLayout } from "./AppLayout";
import { NETWORK_CHECK_INTERVAL_MS, useNetworkStatus } from "./useNetworkStatus";

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

function renderLayout(fake: FakeBridge, path = "/", userTimezone?: string, store = createStore()) {
  store.set(userState, { ...storedUserFrom(DEMO_USER), ...(userTimezone ? { userTimezone } : {}) });
  store.set(currentlyTrackingState, (s) => ({ ...s, totalTrackedSeconds: 3000, dailyTargetSeconds: 3600 }));
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route element={<AppLayout />}>
            <Route path="*" element={<Where />} />
          </Route>
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  return fake;
}

const STORAGE_FULL =
  "Storage full: the disk has no room for tracked activity. It is kept in memory and saved as soon as there is space again.";

const networkChecks = (fake: FakeBridge) => fake.commandNames().filter((c) => c === "test_network_status").length;

describe("AppLayout", () => {
  it("greets the user, shows the day's progress and hands the user to the program", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = renderLayout(installFakeBridge());
    expect(screen.getByText(/Good (Morning|Afternoon|Evening)/)).toBeInTheDocument();
    expect(screen.getByText("Dana Reyes")).toBeInTheDocument();
    expect(screen.getByTestId("progress-value")).toHaveTextContent("83%");
    await waitFor(() => expect(fake.loginStatus.value).toBe(true));
    expect(fake.loginStatus.user).toMatchObject({ id: "42", userId: 42, fullName: "Dana Reyes", accessToken: null });
  });

  it("shows no share of the day's goal until the goal is known, then the known one", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const store = createStore();
    renderLayout(installFakeBridge(), "/", undefined, store);
    act(() => store.set(currentlyTrackingState, (s) => ({ ...s, dailyTargetSeconds: 0 })));
    expect(screen.queryByTestId("progress-value")).toBeNull();
    render(
      <Provider store={store}>
        <DayClock />
      </Provider>,
    );
    expect(screen.getByRole("timer", { name: "Time tracked today" })).not.toHaveTextContent("/");

    act(() => store.set(currentlyTrackingState, (s) => ({ ...s, dailyTargetSeconds: 8 * 3600 })));
    expect(screen.getByTestId("progress-value")).toHaveTextContent("10%");
    expect(screen.getByRole("timer", { name: "Time tracked today" })).toHaveTextContent("/ 8h");
  });

  it("signing out from the menu while tracking saves the total shown before tracking stops", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = installFakeBridge({ tracking: { active: true, paused: false } });
    renderLayout(fake);
    await userEvent.click(screen.getByRole("button", { name: "Account menu" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: /Logout/ }));
    await waitFor(() => expect(pageLoader.load).toHaveBeenCalledWith("/signin"));
    const names = fake.commandNames();
    expect(names.indexOf("save_current_session_time")).toBeLessThan(names.indexOf("stop_tracking_users_activity"));
    expect(fake.calls.find((c) => c.command === "save_current_session_time")?.args).toEqual({ seconds: 3000, breakSeconds: 0, date: localDate() });
    expect(fake.tracking.active).toBe(false);
  });

  it("keeps the sidebar's state across starts", async () => {
    localStorage.setItem("sidebarState", "false");
    renderLayout(installFakeBridge());
    expect(screen.queryByText("Collapse")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Expand sidebar" }));
    expect(screen.getByText("Collapse")).toBeInTheDocument();
    expect(localStorage.getItem("sidebarState")).toBe("true");
  });

  it("titles other screens by their navigation entry", () => {
    renderLayout(installFakeBridge(), "/edit-time");
    expect(screen.getByRole("heading", { name: "Edit Time" })).toBeInTheDocument();
  });

  it("every navigation entry leads to its screen", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    renderLayout(installFakeBridge());
    for (const name of ["Tracking", "Analytics", "My Screenshots", "Edit Time", "My Requests", "Settings", "Help"]) {
      expect(screen.getByRole("link", { name })).toHaveAttribute("aria-disabled", "false");
    }
    await userEvent.click(screen.getByRole("link", { name: "Help" }));
    expect(screen.getByTestId("path")).toHaveTextContent(/^\/help$/);
  });

  it("offline: shows the dialog once per offline period", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = renderLayout(installFakeBridge({ online: false }));
    await screen.findByText("Connection Lost");

    await userEvent.click(screen.getByRole("button", { name: "Continue Offline" }));
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    expect(networkChecks(fake)).toBe(2);
    expect(screen.queryByText("Connection Lost")).not.toBeInTheDocument();

    fake.online = true;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await userEvent.click(screen.getByRole("button", { name: "Account menu" }));
    await screen.findByText("Status: 🟢 Online");
    fake.online = false;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await screen.findByText("Connection Lost");
  });

  it("offline: Continue Offline gives the focus back to where it was, or to the screen when it was nowhere", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = renderLayout(installFakeBridge());
    await waitFor(() => expect(networkChecks(fake)).toBe(1));

    // Found by a periodic check while a control of the screen had the focus.
    const sidebar = screen.getByRole("button", { name: "Collapse sidebar" });
    sidebar.focus();
    fake.online = false;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await screen.findByRole("dialog", { name: "Connection Lost" });
    await userEvent.click(screen.getByRole("button", { name: "Continue Offline" }));
    await waitFor(() => expect(sidebar).toHaveFocus());

    // The next outage found with the focus nowhere (after a click on the screen's text): the screen takes it.
    fake.online = true;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await waitFor(() => expect(screen.queryByText(/^You are offline\./)).toBeNull());
    sidebar.blur();
    fake.online = false;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await screen.findByRole("dialog", { name: "Connection Lost" });
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screen.getByRole("main")).toHaveFocus());
  });

  it("offline: the dialog left open closes by itself when the connection returns", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = renderLayout(installFakeBridge({ online: false }));
    await screen.findByText("Connection Lost");

    // Still offline at the next check: it stays open, untouched.
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    expect(networkChecks(fake)).toBe(2);
    expect(screen.getByRole("dialog", { name: "Connection Lost" })).toBeInTheDocument();

    fake.online = true;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await waitFor(() => expect(screen.queryByText("Connection Lost")).not.toBeInTheDocument());

    // A later outage opens it again.
    fake.online = false;
    await act(() => vi.advanceTimersByTimeAsync(NETWORK_CHECK_INTERVAL_MS));
    await screen.findByText("Connection Lost");
  });

  it("a full store's message stays on every screen until the program has room again, said once on the desktop", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(console, "log").mockImplementation(() => {});
    const fake = renderLayout(installFakeBridge());
    await waitFor(() => expect(fake.commandNames()).toContain("get_storage_status"));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();

    act(() => fake.setStorageFull(STORAGE_FULL));
    expect(screen.getByRole("alert")).toHaveTextContent(STORAGE_FULL);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    for (const name of ["Settings", "Help", "Tracking"]) {
      await userEvent.click(screen.getByRole("link", { name }));
      expect(screen.getByRole("alert")).toHaveTextContent(STORAGE_FULL);
    }
    act(() => fake.setStorageFull(STORAGE_FULL));
    const notices = fake.calls.filter((c) => c.command === "notification.send").map((c) => c.args);
    expect(notices).toEqual([{ title: "⚠️ Storage full", body: STORAGE_FULL }]);

    act(() => fake.setStorageFull(null));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("a page loaded while the store is full shows the message at once", async () => {
    const fake = installFakeBridge();
    fake.storageFull = STORAGE_FULL;
    renderLayout(fake, "/settings");
    expect(await screen.findByRole("alert")).toHaveTextContent(STORAGE_FULL);
    expect(fake.calls.filter((c) => c.command === "notification.send")).toEqual([]);
  });

  it("offline: says where the keyboard and a screen reader meet it which screens wait, and that tracking goes on", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    renderLayout(installFakeBridge({ online: false }));
    const lost = await screen.findByRole("dialog", { name: "Connection Lost" });
    expect(lost).toHaveTextContent("Tracking goes on and syncs when the connection is back.");
    await userEvent.click(screen.getByRole("button", { name: "Continue Offline" }));
    for (const name of ["Analytics", "My Screenshots", "Edit Time", "My Requests"]) {
      const link = screen.getByRole("link", { name });
      expect(link).toHaveAttribute("aria-disabled", "true");
      // Still in the tab order, described by the note on the page rather than only by a hover title.
      expect(link).not.toHaveAttribute("tabindex");
      expect(link).toHaveAccessibleDescription(
        "You are offline. Tracking goes on and syncs when the connection is back. Analytics, My Screenshots, Edit Time and My Requests are not available in offline mode.",
      );
    }
    expect(screen.getByRole("link", { name: "Tracking" })).not.toHaveAttribute("aria-describedby");
    expect(screen.getByText(/^You are offline\./)).toBeVisible();
  });

  it.each([
    // 10:00 UTC is morning on this computer's clock; the greeting follows the saved zone.
    ["GMT+12", "Good Evening"],
    ["GMT+5:30", "Good Afternoon"],
    ["America/Los_Angeles", "Good Morning"],
  ])("greets by the hour in the saved zone %s: %s", (zone, text) => {
    vi.useFakeTimers({ now: Date.UTC(2026, 11, 24, 10, 0), shouldAdvanceTime: true });
    vi.spyOn(console, "log").mockImplementation(() => {});
    renderLayout(installFakeBridge(), "/", zone);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent(new RegExp(`^${text} Dana Reyes`));
  });

  it("keeps the newest check's answer when an older one replies late", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const fake = installFakeBridge();
    const replies: ((online: boolean) => void)[] = [];
    fake.on(
      "test_network_status",
      () =>
        new Promise((resolve) =>
          replies.push((online) => resolve({ is_online: online, api_reachable: online, response_time_ms: 5, error: null })),
        ),
    );
    const { result } = renderHook(() => useNetworkStatus());
    await waitFor(() => expect(replies).toHaveLength(1));
    act(() => void result.current.forceCheck());
    await waitFor(() => expect(replies).toHaveLength(2));
    await act(() => {
      replies[1](false);
      return Promise.resolve();
    });
    await act(() => {
      replies[0](true);
      return Promise.resolve();
    });
    expect(result.current).toMatchObject({ isOnline: false, isChecking: false });
  });
});
