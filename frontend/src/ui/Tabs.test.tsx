import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { TabPanel, Tabs, tabId } from "./Tabs";

function Row({ extra = false }: { extra?: boolean }) {
  const [value, setValue] = useState("day");
  return (
    <>
      <button type="button">before</button>
      <Tabs
        tabs={[
          ["day", "Day"],
          ["week", "Week"],
          ["month", "Month"],
        ]}
        value={value}
        onChange={setValue}
        panelId="p"
        label="Range"
        extra={
          extra && (
            <button type="button" role="tab" id={tabId("p", "custom")} aria-selected={value === "custom"} tabIndex={value === "custom" ? 0 : -1}>
              Custom
            </button>
          )
        }
      />
      <TabPanel id="p" value={value}>
        {`shows ${value}`}
      </TabPanel>
    </>
  );
}

describe("Tabs", () => {
  it.each([
    ["{ArrowRight}", "Week"],
    ["{ArrowRight}{ArrowRight}{ArrowRight}", "Day"],
    ["{ArrowLeft}", "Month"],
    ["{End}", "Month"],
    ["{End}{Home}", "Day"],
  ])("%s from Day chooses and focuses %s", async (keys, chosen) => {
    render(<Row />);
    await userEvent.tab();
    await userEvent.tab();
    expect(screen.getByRole("tab", { name: "Day" })).toHaveFocus();
    await userEvent.keyboard(keys);
    const tab = screen.getByRole("tab", { name: chosen });
    expect(tab).toHaveFocus();
    expect(tab).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("tabpanel", { name: chosen })).toHaveTextContent(`shows ${chosen.toLowerCase()}`);
  });

  it("is one Tab stop, and every tab names the panel it shows in", async () => {
    render(<Row />);
    await userEvent.tab();
    await userEvent.tab();
    await userEvent.keyboard("{ArrowRight}");
    await userEvent.tab({ shift: true });
    expect(screen.getByRole("button", { name: "before" })).toHaveFocus();
    await userEvent.tab();
    expect(screen.getByRole("tab", { name: "Week" })).toHaveFocus();
    for (const tab of screen.getAllByRole("tab")) expect(tab).toHaveAttribute("aria-controls", "p");
    expect(screen.getByRole("tablist", { name: "Range" })).toBeInTheDocument();
  });

  it("moves onto an extra tab without choosing it, which opens something of its own", async () => {
    render(<Row extra />);
    await userEvent.tab();
    await userEvent.tab();
    await userEvent.keyboard("{End}");
    expect(screen.getByRole("tab", { name: "Custom" })).toHaveFocus();
    expect(screen.getByRole("tab", { name: "Day" })).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{ArrowRight}");
    expect(screen.getByRole("tab", { name: "Day" })).toHaveFocus();
  });
});
