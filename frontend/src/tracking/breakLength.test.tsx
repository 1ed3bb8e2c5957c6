// A break lasts its real time on the panel and in the day's totals: a wall
// clock set forward or back during it changes nothing, and a suspend counts
// (the program's clock tells the page about it).
import { screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { advance, chooseBreak, notificationsSent, renderPanel } from "../../test/tracking";

const HOUR = 3_600_000;
const tag = () => screen.getByTestId("status-tag").textContent;
const chip = () => screen.getAllByRole("button").find((b) => b.hasAttribute("aria-expanded"))!.textContent;

/** The panel tracking, then on its 10-minute Walk break for `seconds`; `lasted()` is the break's real length so far. */
async function intoWalkBreak(seconds: number) {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 5, 1, 10, 0, 0));
  const page = renderPanel({ fake: { todayTotalSeconds: 100, tracking: { active: true, paused: false } } });
  await advance(1000);
  expect(tag()).toBe("TRACKING STARTED");
  await chooseBreak("Walk");
  expect(tag()).toBe("ON WALK BREAK");
  // The break began as the second before ended.
  const began = performance.now() - 1000;
  const breakBefore = page.tracking().breakSeconds;
  await advance(seconds * 1000 - 1000);
  return { ...page, breakBefore, lasted: () => (performance.now() - began) / 1000 };
}

async function untilBreakEnds() {
  for (let second = 0; second < 3600 && tag() === "ON WALK BREAK"; second++) await advance(1000);
  // The status change's save lands.
  await advance(1000);
}

describe("a break's length is real time", () => {
  it.each([
    ["set forward two hours", 2 * HOUR],
    ["set back an hour", -HOUR],
  ])("with the wall clock %s 20 s into it, the break ends at its ten minutes and the day holds them", async (_, jump) => {
    const { fake, tracking, breakBefore, lasted } = await intoWalkBreak(20);
    vi.setSystemTime(Date.now() + jump);
    await advance(2000);
    expect(tag()).toBe("ON WALK BREAK");
    expect(chip()).toMatch(/Walk \(00:09:3[89]\)/);

    await advance(570_000);
    expect(tag()).toBe("ON WALK BREAK");
    await untilBreakEnds();
    expect(tag()).toBe("TRACKING STARTED");
    expect(fake.onBreak).toBe(false);
    expect(lasted()).toBeGreaterThanOrEqual(600);
    expect(lasted()).toBeLessThanOrEqual(603);
    const onBreak = tracking().breakSeconds - breakBefore;
    expect(onBreak).toBeGreaterThanOrEqual(600);
    expect(onBreak).toBeLessThanOrEqual(602);
    expect(fake.todayBreakSeconds).toBe(tracking().breakSeconds);
    expect(notificationsSent(fake)).toContainEqual({ title: "⏰ Break Time Up!", body: "Your Walk break is over. Tracking has resumed." });
  });

  // The page's performance.now() stands still while the machine sleeps: the
  // wall clock moving on tells it to ask the program, whose clock went on.
  it.each([
    ["of three minutes: the break goes on with what is left", 180, /Walk \(00:06:3[89]\)/],
    ["of an hour: the break is over on waking", 3600, null],
  ])("counts a suspend 20 s into the break %s", async (_, slept, chipAfter) => {
    const { fake, tracking, breakBefore } = await intoWalkBreak(20);
    vi.setSystemTime(Date.now() + slept * 1000);
    fake.slept(slept * 1000);
    await advance(2000);
    if (chipAfter) expect(chip()).toMatch(chipAfter);
    else expect(tag()).toBe("TRACKING STARTED");
    await untilBreakEnds();
    expect(tag()).toBe("TRACKING STARTED");
    // Ten minutes of real time, or all the time away.
    const onBreak = tracking().breakSeconds - breakBefore;
    const real = Math.max(600, 22 + slept);
    expect(onBreak).toBeGreaterThanOrEqual(real);
    expect(onBreak).toBeLessThanOrEqual(real + 2);
    expect(fake.todayBreakSeconds).toBe(tracking().breakSeconds);
  });
});
