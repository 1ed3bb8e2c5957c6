import { fireEvent, render, screen, waitFor } from "@testing-library/react";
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

  it("says so beside the list when the search keeps nothing, with no empty listbox left, and lists again after", async () => {
    render(<Picker />);
    const button = screen.getByRole("combobox", { name: "Project" });
    await userEvent.click(button);
    await userEvent.type(search(), "nothing like it");
    // Said where a screen reader hears it, by a region that was there before the text.
    expect(screen.getByRole("status")).toHaveTextContent("No project found.");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(drawnOptions()).toEqual([]);
    expect(search()).toHaveAttribute("aria-expanded", "false");
    expect(search()).not.toHaveAttribute("aria-controls");
    expect(document.getElementById(button.getAttribute("aria-controls")!)).toHaveTextContent("No project found.");

    await userEvent.clear(search());
    await userEvent.type(search(), "project 5");
    expect(screen.getByRole("listbox", { name: "Project" })).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent(/^$/);
    expect(search()).toHaveAttribute("aria-expanded", "true");
    expect(document.getElementById(search().getAttribute("aria-controls")!)).toBe(screen.getByRole("listbox"));
    expect(document.getElementById(button.getAttribute("aria-controls")!)).toBe(screen.getByRole("listbox"));
  });
});

describe("combobox in a form", () => {
  function Form() {
    return (
      <form>
        <input aria-label="Before" />
        <Picker />
        <button type="button" disabled>
          Disabled
        </button>
        <input aria-label="After" />
      </form>
    );
  }

  it("closes on Tab and goes on from its button as a select does, leaving the search as it was", async () => {
    render(<Form />);
    const button = screen.getByRole("combobox", { name: "Project" });
    await userEvent.click(button);
    await userEvent.type(search(), "mob");
    await userEvent.tab();
    expect(screen.queryByRole("combobox", { name: "Search projects" })).toBeNull();
    expect(button).toHaveAttribute("aria-expanded", "false");
    expect(screen.getByRole("textbox", { name: "After" })).toHaveFocus();
    await userEvent.keyboard("a");
    expect(screen.getByRole("textbox", { name: "After" })).toHaveValue("a");
    expect(button).toHaveTextContent("Choose a project");

    // Shift+Tab: to the control before it.
    await userEvent.click(button);
    await userEvent.type(search(), "project 2");
    await userEvent.tab({ shift: true });
    expect(screen.queryByRole("combobox", { name: "Search projects" })).toBeNull();
    expect(screen.getByRole("textbox", { name: "Before" })).toHaveFocus();
  });

  it("on Tab from the last control of the page, closes and keeps the focus on its button", async () => {
    render(<Picker />);
    const button = screen.getByRole("combobox", { name: "Project" });
    await userEvent.click(button);
    await userEvent.tab();
    expect(screen.queryByRole("combobox", { name: "Search projects" })).toBeNull();
    await waitFor(() => expect(button).toHaveFocus());
  });
});
