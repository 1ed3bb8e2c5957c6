// How long the machine was awake between two readings of the day's clock.
//
// The length comes from performance.now(): a monotonic clock that in this web
// engine on Linux does not advance while the machine is suspended and is not
// moved when the wall clock is set (by hand, by time sync or a new time zone).
// So a suspend, or a wall clock set forward or back, adds nothing, however
// long the clock went unread while the window was hidden. The wall clock only
// places that time on a day: what came before local midnight belongs to the
// day before.

/** The wall time at which the local day holding `wall` ends. */
export function endOfLocalDay(wall: number): number {
  const day = new Date(wall);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1).getTime();
}

export class AwakeClock {
  private awake = performance.now();
  private wall = Date.now();

  /**
   * The awake milliseconds since the last reading, which the next reading
   * starts from. With `untilDayEnd`, only those that came before the end of
   * the local day of the last reading (at most the wall time until then): the
   * rest stays for the next reading, which goes to the new day.
   */
  take(untilDayEnd = false): number {
    const awakeNow = performance.now();
    const wallNow = Date.now();
    const awake = Math.max(0, awakeNow - this.awake);
    const dayEnd = endOfLocalDay(this.wall);
    if (untilDayEnd && wallNow >= dayEnd) {
      const beforeMidnight = Math.min(awake, Math.max(0, dayEnd - this.wall));
      this.awake += beforeMidnight;
      this.wall = dayEnd;
      return beforeMidnight;
    }
    this.awake = Math.max(this.awake, awakeNow);
    this.wall = wallNow;
    return awake;
  }
}
