import { describe, expect, it } from "vitest";
import { screenTitle } from "./screenTitle";

describe("the page's title", () => {
  it.each([
    ["/", "Tracking – Velkorin"],
    ["/analytics", "Analytics – Velkorin"],
    ["/snapshots", "My Screenshots – Velkorin"],
    ["/edit-time", "Edit Time – Velkorin"],
    ["/requests", "My Requests – Velkorin"],
    ["/settings", "Settings – Velkorin"],
    ["/help", "Help – Velkorin"],
    ["/signin", "Sign In – Velkorin"],
    ["/forgot-password", "Reset Password – Velkorin"],
    ["/countdown", "Idle Countdown – Velkorin"],
    ["/no/such/screen", "Velkorin"],
  ])("on %s reads %j", (path, title) => {
    expect(screenTitle(path)).toBe(title);
  });
});
