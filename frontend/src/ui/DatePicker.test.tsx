import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { DateField } from "./DatePicker";

function Field({ min }: { min?: string }) {
  const [value, setValue] = useState("");
  const [open, setOpen] = useState(false);
  return (
    <>
      <span id="label">Select Date</span>
      <DateField id="day" labelledBy="label" value={value} onChange={setValue} min={min} open={open} onOpenChange={setOpen} />
    </>
  );
}

describe("DateField", () => {
  it("closes on Escape and after a pick, gives the focus back and shows the day in the user's locale", async () => {
    render(<Field min="2026-12-10" />);
    const button = screen.getByRole("button", { name: /^Select Date/ });
    await userEvent.click(button);
    expect(screen.getByRole("grid")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("grid")).toBeNull();
    expect(button).toHaveFocus();

    await userEvent.click(button);
    // Days before the earliest cannot be picked.
    expect(document.querySelector('[data-day="2026-12-09"] button')).toBeDisabled();
    await userEvent.click(document.querySelector('[data-day="2026-12-17"] button')!);
    expect(screen.queryByRole("grid")).toBeNull();
    expect(button).toHaveTextContent("Dec 17, 2026");
  });
});
