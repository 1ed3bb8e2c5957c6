import { render, screen } from "@testing-library/react";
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
    expect(await screen.findByText("Please stop tracking before deselecting the task.")).toBeInTheDocument();
    toast.success("Saved");
    expect(await screen.findByText("Saved")).toBeInTheDocument();
  });
});
