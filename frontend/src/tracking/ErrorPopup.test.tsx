import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import { ErrorPopup } from "./ErrorPopup";

function Panel() {
  const [error, setError] = useState("");
  return (
    <>
      <button type="button" onClick={() => setError("Failed to start tracking: The store is full")}>
        Start Tracking
      </button>
      <ErrorPopup message={error} onClose={() => setError("")} />
    </>
  );
}

describe("the tracking panel's error box", () => {
  it.each([
    ["Escape", () => userEvent.keyboard("{Escape}")],
    ["its cross", () => userEvent.click(screen.getByRole("button", { name: "Close error popup" }))],
    ["its Close button", () => userEvent.click(screen.getByRole("button", { name: /^Close$/ }))],
  ])("reads out its message, closes with %s and gives the focus back", async (_way, close) => {
    render(<Panel />);
    await userEvent.click(screen.getByRole("button", { name: "Start Tracking" }));
    const dialog = await screen.findByRole("dialog", { name: "Error" });
    expect(dialog).toHaveAccessibleDescription("Failed to start tracking: The store is full");
    await close();
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    await waitFor(() => expect(screen.getByRole("button", { name: "Start Tracking" })).toHaveFocus());
  });
});
