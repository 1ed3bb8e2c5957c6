// Pressing a failed load's Try again when the load fails again.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { expect } from "vitest";

/**
 * Presses the Try again in `alert` and waits for the focus on the Try again
 * the new failure brings. The button pressed keeps the focus until the load
 * takes it away, so only another one counts.
 */
export async function retryAndAwaitTheNewTryAgain(alert: HTMLElement): Promise<void> {
  const pressed = within(alert).getByRole("button", { name: "Try again" });
  await userEvent.click(pressed);
  await waitFor(() => {
    const again = screen.getByRole("button", { name: "Try again" });
    expect(again).not.toBe(pressed);
    expect(again).toHaveFocus();
  });
}
