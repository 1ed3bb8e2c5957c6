import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createStore, Provider } from "jotai";
import { describe, expect, it, vi } from "vitest";
import { retryAndAwaitTheNewTryAgain } from "../../test/retry";
import { fakeHttp } from "../../test/http";
import { localDate } from "../time/zonedTime";
import { currentlyTrackingState, defaultUserState, userState } from "../state/atoms";
import RequestsScreen from "./RequestsScreen";

const LEAVE = { requestType: "leave", requestedOn: 1_766_000_000, requestedForDate: 1_766_534_400, approvalStatus: "pending", remark: "Family event" };

function renderScreen(list: () => { status: number; data?: unknown }, dailyTargetSeconds = 8 * 3600) {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "log").mockImplementation(() => {});
  const sent = fakeHttp((request) => (request.url.endsWith("/current-user") ? list() : { status: 201, data: {} }));
  const store = createStore();
  store.set(userState, { ...defaultUserState, userId: 42, userTimezone: "UTC" });
  store.set(currentlyTrackingState, (s) => ({ ...s, dailyTargetSeconds }));
  render(
    <Provider store={store}>
      <RequestsScreen />
    </Provider>,
  );
  return sent;
}

describe("My Requests", () => {
  it("shows a failed load as a failure with Try again, with no empty table or pages under it", async () => {
    let fail = true;
    renderScreen(() => (fail ? { status: 500, data: {} } : { status: 200, data: { activeRequests: [LEAVE] } }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Your requests could not be loaded.");
    expect(screen.queryByText("No data found")).toBeNull();
    expect(screen.queryByText(/Page \d+ of/)).toBeNull();
    expect(screen.queryByRole("table")).toBeNull();

    // Failing again, the focus is on the new Try again; once they load, on the table.
    await retryAndAwaitTheNewTryAgain(alert);
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Try again" }));
    const row = (await screen.findByText("Family event")).closest("tr")!;
    await waitFor(() => expect(screen.getByRole("table")).toHaveFocus());
    // The type as the form names it, under a heading that says what the last column holds.
    expect(within(row).getByText("Day Leave")).not.toHaveClass(/red/);
    expect(screen.getByRole("columnheader", { name: "Status" })).toBeInTheDocument();
    expect(within(row).getByText("Pending")).toBeInTheDocument();
    expect(screen.getByText("Page 1 of 1")).toBeInTheDocument();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("writes a request's time range as a label and its value", async () => {
    const hours = { ...LEAVE, requestType: "manual", remark: "Short one", startTime: 1_766_570_400, endTime: 1_766_577_600, requestedForHours: 2 };
    renderScreen(() => ({ status: 200, data: { activeRequests: [hours] } }));
    const row = (await screen.findByText("Short one")).closest("tr")!;
    expect(within(row).getByText(/^Range/)).toHaveTextContent(/^Range: 10:00 AM – 12:00 PM$/);
  });

  it("marks the service's sample requests as such, and says nothing of samples without them", async () => {
    renderScreen(() => ({ status: 200, data: { activeRequests: [LEAVE], pastRequests: [{ ...LEAVE, remark: "Ready-made", sample: true }] } }));
    const sampleRow = (await screen.findByText("Ready-made")).closest("tr")!;
    expect(within(sampleRow).getByText("Sample")).toBeInTheDocument();
    expect(within(screen.getByText("Family event").closest("tr")!).queryByText("Sample")).toBeNull();
    expect(screen.getByRole("note")).toHaveTextContent("the requests marked Sample are ready-made examples, not your own");
  });

  it("an empty list says so, with no pages", async () => {
    renderScreen(() => ({ status: 200, data: { activeRequests: [], pastRequests: [] } }));
    expect(await screen.findByText("You have no requests yet.")).toBeInTheDocument();
    expect(screen.queryByText(/Page \d+ of/)).toBeNull();
  });

  it("the leave form says a missing date beside the date field, drops it once a date is picked, and Escape closes only the calendar", async () => {
    const sent = renderScreen(() => ({ status: 200, data: { activeRequests: [LEAVE] } }));
    await screen.findByText("Family event");
    await userEvent.click(screen.getByRole("button", { name: "Create Request" }));
    const dialog = screen.getByRole("dialog", { name: "Create Request" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Leave" }));
    const date = within(dialog).getByRole("button", { name: /^Select Date/ });
    expect(date).toHaveAccessibleDescription("Please select a valid date.");
    expect(date).toHaveAttribute("aria-invalid", "true");

    await userEvent.click(date);
    expect(within(dialog).getByRole("grid")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(within(dialog).queryByRole("grid")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Create Request" })).toBe(dialog);
    expect(date).toHaveFocus();

    await userEvent.click(date);
    await userEvent.click(dialog.querySelector(`[data-day="${localDate(new Date())}"] button`)!);
    expect(within(dialog).queryByText("Please select a valid date.")).toBeNull();
    expect(date).not.toHaveAttribute("aria-invalid");
    expect(date).toHaveFocus();
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Leave" }));
    await vi.waitFor(() => expect(sent.some((r) => r.method === "POST")).toBe(true));
    expect(sent.find((r) => r.method === "POST")?.body).toMatchObject({ requestedForHours: 8 });
  });

  it("sends no leave while the day's hours are not known", async () => {
    const sent = renderScreen(() => ({ status: 200, data: { activeRequests: [LEAVE] } }), 0);
    await screen.findByText("Family event");
    await userEvent.click(screen.getByRole("button", { name: "Create Request" }));
    const dialog = screen.getByRole("dialog", { name: "Create Request" });
    await userEvent.click(within(dialog).getByRole("button", { name: /^Select Date/ }));
    await userEvent.click(dialog.querySelector(`[data-day="${localDate(new Date())}"] button`)!);
    await userEvent.click(within(dialog).getByRole("button", { name: "Create Leave" }));
    expect(await within(dialog).findByText("Your working hours are not known yet. Please try again in a moment.")).toBeInTheDocument();
    expect(sent.some((r) => r.method === "POST")).toBe(false);
  });
});
