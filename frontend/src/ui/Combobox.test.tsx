import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { Combobox, type ComboboxOption } from "./Combobox";

const MANY = 100_000;
const OPTIONS: ComboboxOption[] = Array.from({ length: MANY }, (_, n) => ({
  value: `p${n + 1}`,
  label: `Project ${n + 1}`,
  group: n < MANY / 2 ? "First half" : "Second half",
}));

function Picker() {
  const [value, setValue] = useState<string | null>(null);
  return (
    <Combobox
      label="Project"
      options={OPTIONS}
      value={value}
      onChange={setValue}
      placeholder="Choose a project"
      searchLabel="Search projects"
      searchPlaceholder="Search projects..."
      emptyText="No project found."
    />
  );
}

const drawnOptions = () => screen.queryAllByRole("option");
const search = () => screen.getByRole("combobox", { name: "Search projects" });

describe("combobox with a long list", () => {
  it("draws only the options in view of 100 000, and the keyboard and the search reach any of them", async () => {
    render(<Picker />);
    await userEvent.click(screen.getByRole("combobox", { name: "Project" }));
    expect(drawnOptions().length).toBeLessThan(40);
    expect(screen.getByText("First half")).toBeInTheDocument();
    expect(screen.getByRole("option", { name: "Project 1" })).toHaveAttribute("aria-setsize", String(MANY));

    // End marks the last option: it is drawn, named as the active one, and Enter takes it.
    fireEvent.keyDown(search(), { key: "End" });
    const last = screen.getByRole("option", { name: `Project ${MANY}` });
    expect(search()).toHaveAttribute("aria-activedescendant", last.id);
    expect(screen.queryByRole("option", { name: "Project 1" })).toBeNull();
    expect(drawnOptions().length).toBeLessThan(40);
    fireEvent.keyDown(search(), { key: "Home" });
    expect(search()).toHaveAttribute("aria-activedescendant", screen.getByRole("option", { name: "Project 1" }).id);

    // Scrolled to the middle, the second half's heading and options there are drawn.
    fireEvent.scroll(screen.getByRole("listbox"), { target: { scrollTop: 32 * (MANY / 2) } });
    expect(screen.getByText("Second half")).toBeInTheDocument();
    expect(screen.getByRole("option", { name: `Project ${MANY / 2 + 1}` })).toBeInTheDocument();

    await userEvent.type(search(), "project 77777");
    expect(drawnOptions().map((o) => o.textContent)).toEqual(["Project 77777"]);
    await userEvent.keyboard("{Enter}");
    expect(screen.getByRole("combobox", { name: "Project" })).toHaveTextContent("Project 77777");
  });

  it("says so when the search keeps nothing", async () => {
    render(<Picker />);
    await userEvent.click(screen.getByRole("combobox", { name: "Project" }));
    await userEvent.type(search(), "nothing like it");
    expect(screen.getByText("No project found.")).toBeInTheDocument();
    expect(drawnOptions()).toEqual([]);
  });
});
