import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import TrendsPanel from "./panels/trends";

/** jsdom lays nothing out: each element measures as a chart-sized box, and a size observer reports it once. */
function chartSizedBoxes() {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(288);
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly report: () => void) {}
      observe() {
        this.report();
      }
      unobserve() {}
      disconnect() {}
    },
  );
}

const WEEK = [
  { day: "Mon", totalSeconds: 3600, productive: 3000, unproductive: 600 },
  { day: "Tue", totalSeconds: 9000, productive: 7200, unproductive: 0 },
  { day: "Wed", totalSeconds: 0, productive: 0, unproductive: 0 },
];

describe("trend charts", () => {
  it("read out the label and values of each point the arrow keys step to, only while the chart has the focus", async () => {
    chartSizedBoxes();
    render(
      <TrendsPanel
        trends={{ totalHoursTracked: WEEK, productivityTracking: WEEK }}
        range="week"
        startDate="2026-12-21"
        endDate="2026-12-27"
      />,
    );
    const hours = await screen.findByRole("application", { name: /^Hours Tracked, Week/ });
    const productivity = screen.getByRole("application", { name: /^Productivity Tracking, Week/ });
    const spoken = (chart: HTMLElement) => chart.closest("[class*='h-72']")!.querySelector("[aria-live='polite']")!;
    expect(spoken(hours)).toBeEmptyDOMElement();

    const user = userEvent.setup();
    // The focus shows the first point, and each arrow the next or the one before.
    act(() => hours.focus());
    await vi.waitFor(() => expect(spoken(hours)).toHaveTextContent("Mon: Time Tracked 1h"));
    for (const [key, said] of [
      ["{ArrowRight}", "Tue: Time Tracked 2h 30m"],
      ["{ArrowRight}", "Wed: Time Tracked 0s"],
      ["{ArrowLeft}", "Tue: Time Tracked 2h 30m"],
    ]) {
      await user.keyboard(key);
      await vi.waitFor(() => expect(spoken(hours)).toHaveTextContent(said));
    }

    // Every series of the point, and nothing left behind on the chart the focus left.
    act(() => productivity.focus());
    await vi.waitFor(() => expect(spoken(hours)).toBeEmptyDOMElement());
    await vi.waitFor(() => expect(spoken(productivity)).toHaveTextContent("Mon: Productive 50m, Unproductive 10m"));
    await user.keyboard("{ArrowRight}");
    await vi.waitFor(() => expect(spoken(productivity)).toHaveTextContent("Tue: Productive 2h, Unproductive 0s"));
  });
});
