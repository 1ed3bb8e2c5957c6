import { describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fakeBridge";
import { checkBreakOnStartup, forgetStartupBreak } from "./startupBreak";

const EXPIRED = { status: "expired", break_type: "Lunch", duration_seconds: 1800 };

describe("open break at start-up", () => {
  it("is asked once per page life and shared by every reader", async () => {
    const fake = installFakeBridge().on("check_break_on_startup", () => EXPIRED);
    const [first, second] = await Promise.all([checkBreakOnStartup(), checkBreakOnStartup()]);
    expect(first).toEqual(EXPIRED);
    expect(await checkBreakOnStartup()).toBe(first);
    expect(second).toBe(first);
    expect(fake.commandNames()).toEqual(["check_break_on_startup"]);

    forgetStartupBreak();
    await checkBreakOnStartup();
    expect(fake.commandNames()).toEqual(["check_break_on_startup", "check_break_on_startup"]);
  });

  it("answers null after a failure and asks again next time", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const fake = installFakeBridge().fail("check_break_on_startup", "DB error: SQLite error: disk I/O error");
    expect(await checkBreakOnStartup()).toBeNull();
    fake.on("check_break_on_startup", () => ({ status: "none" }));
    expect(await checkBreakOnStartup()).toEqual({ status: "none" });
  });
});
