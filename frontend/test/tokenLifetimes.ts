// Token lifetimes a reply may state, and the lifetime the page dates the
// session by: its own when it is a whole number of seconds from 1 to a year,
// seven days in place of any other.
const SEVEN_DAYS = 604_800;
const YEAR = 366 * 86_400;

export const TOKEN_LIFETIMES: [name: string, stated: number, usable: number][] = [
  ["an hour", 3600, 3600],
  ["a day", 86_400, 86_400],
  ["a year", YEAR, YEAR],
  ["nothing", 0, SEVEN_DAYS],
  ["an hour already past", -3600, SEVEN_DAYS],
  ["a fraction", 3600.5, SEVEN_DAYS],
  ["a second over a year", YEAR + 1, SEVEN_DAYS],
  ["past any real token", 1e300, SEVEN_DAYS],
  ["past 64 bits", JSON.parse("99999999999999999999999") as number, SEVEN_DAYS],
];

/** The page's warnings about a lifetime it could not use, from a console.warn spy. */
export const lifetimeWarnings = (warn: { mock: { calls: unknown[][] } }) =>
  warn.mock.calls.filter((call) => String(call[0]).includes("token lifetime"));
