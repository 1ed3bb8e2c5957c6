import { render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LazyToaster } from "./LazyToaster";
import { toast } from "./toast";

describe("toasts", () => {
  it("mount the Toaster with the first toast and show that toast and the next", async () => {
    render(<LazyToaster />);
    expect(screen.queryByRole("region", { name: /Notifications/ })).not.toBeInTheDocument();
    toast.dismiss(); // before any toast: nothing loads
    expect(screen.queryByRole("region", { name: /Notifications/ })).not.toBeInTheDocument();

    toast.error("Please stop tracking before deselecting the task.");
    expect(await screen.findByText("Please stop tracking before deselecting the task.", { selector: "[data-title]" })).toBeInTheDocument();
    toast.success("Saved");
    expect(await screen.findByText("Saved", { selector: "[data-title]" })).toBeInTheDocument();
  });

  it("are read out by a live region that is on the page before the first toast, once each", async () => {
    render(<LazyToaster />);
    // The region is there, empty, before any toast's code has loaded.
    const region = screen.getByRole("status");
    expect(region).toHaveAttribute("aria-live", "polite");
    expect(region).toBeEmptyDOMElement();

    toast.error("Your profile could not be saved. Please try again.", { description: "The service did not answer." });
    expect(await within(region).findByText("Your profile could not be saved. Please try again. The service did not answer.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toBe(region);

    // The visible toast's own region stays silent, so nothing is read out twice.
    const toasts = await screen.findByRole("region", { name: /Notifications/ });
    expect(toasts).toHaveAttribute("aria-live", "off");

    // The same text again is a new line, so it is read out again.
    toast.success("Saved");
    toast.success("Saved");
    await waitFor(() => expect(within(region).getAllByText("Saved")).toHaveLength(2));
  });
});
