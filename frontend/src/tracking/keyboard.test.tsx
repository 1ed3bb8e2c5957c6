// The tracking panel from the keyboard: where the focus goes after each
// action, and what the page's live region reads out.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Provider } from "jotai";
import { describe, expect, it } from "vitest";
import { readyPanelButton, renderPanel } from "../../test/tracking";
import { statusAnnouncement } from "./statusAnnouncement";
import { StatusAnnouncer } from "./StatusAnnouncer";

/** Presses Enter on the panel button `name` once it takes presses. */
async function pressPanelButton(name: string | RegExp) {
  const button = await readyPanelButton(name);
  button.focus();
  await userEvent.keyboard("{Enter}");
}

function renderWithAnnouncer() {
  const panel = renderPanel();
  render(
    <Provider store={panel.store}>
      <StatusAnnouncer />
    </Provider>,
  );
  const said = () => screen.getByRole("status").textContent;
  return { ...panel, said };
}

describe("the tracking panel from the keyboard", () => {
  it("reads out each change of status once, politely, and keeps the focus on the panel's buttons", async () => {
    const { tracking, said } = renderWithAnnouncer();
    await waitFor(() => expect(tracking().isInitialized).toBe(true));
    expect(screen.getByRole("status")).toHaveAttribute("aria-live", "polite");
    expect(said()).toBe("");
    expect(screen.getByRole("timer", { name: "Time tracked today" })).toBeInTheDocument();

    await pressPanelButton("Start Tracking");
    await waitFor(() => expect(said()).toBe("Tracking started"));
    // The button that started is the one that pauses: the focus stays on it.
    expect(screen.getByRole("button", { name: "Pause Tracking" })).toHaveFocus();
    await pressPanelButton("Pause Tracking");
    await waitFor(() => expect(said()).toBe("Tracking paused"));
    await pressPanelButton("Resume Tracking");
    await waitFor(() => expect(said()).toBe("Tracking resumed"));

    // The break chips: Escape closes them with the focus back on the Break chip.
    const chip = screen.getByRole("button", { name: /Break/, expanded: false });
    chip.focus();
    await userEvent.keyboard("{Enter}");
    const breaks = await screen.findByRole("list", { name: "Breaks" });
    within(breaks).getAllByRole("button")[0].focus();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("list", { name: "Breaks" })).toBeNull();
    expect(chip).toHaveFocus();
    expect(chip).toHaveAttribute("aria-expanded", "false");

    // Picking one closes them the same way.
    await userEvent.keyboard("{Enter}");
    within(await screen.findByRole("list", { name: "Breaks" })).getByRole("button", { name: "Walk" }).focus();
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(said()).toBe("Walk break started"));
    await waitFor(() => expect(screen.queryByRole("list", { name: "Breaks" })).toBeNull());
    expect(screen.getByRole("button", { name: /Walk/, expanded: false })).toHaveFocus();

    await pressPanelButton("End Break");
    await waitFor(() => expect(said()).toBe("Break ended. Tracking resumed"));

    // Stop leaves with its button: the focus goes to the button that starts again, not to the page.
    await pressPanelButton("Stop Tracking");
    await waitFor(() => expect(said()).toBe("Tracking stopped"));
    await waitFor(() => expect(screen.getByRole("button", { name: "Start Tracking" })).toHaveFocus());
  });

  it.each([
    ["notTracking", "started", null, "Tracking started"],
    ["started", "paused", null, "Tracking paused"],
    ["paused", "started", null, "Tracking resumed"],
    ["started", "break", "Lunch", "Lunch break started"],
    ["paused", "break", null, "Break started"],
    ["break", "started", null, "Break ended. Tracking resumed"],
    ["break", "paused", null, "Break ended. Tracking paused"],
    ["break", "notTracking", null, "Tracking stopped"],
    ["paused", "notTracking", null, "Tracking stopped"],
    ["started", "started", null, null],
  ] as const)("from %s to %s (break %j) reads %j", (from, to, label, text) => {
    expect(statusAnnouncement(from, to, label)).toBe(text);
  });

  it("says when the stop was for inactivity", () => {
    expect(statusAnnouncement("started", "notTracking", null, true)).toBe("Tracking stopped for inactivity");
  });
});
