// The one table of countries and their zones, by continent, that the
// time-zone picker offers and every screen reads the user's zone from. Each
// row is tied to a zone of the IANA time-zone database; the offset shown and
// sent is the zone's offset now, as the page's time-zone data gives it, so it
// follows daylight saving time and rule changes instead of a fixed label.
// Rows are only ever added at the end of their group: ids carry the row's
// position, and ids are stored as users' zones.

import { fixedOffsetMinutes, offsetLabel } from "../time/zonedTime";

export interface TimezoneEntry {
  id: string;
  name: string;
  code: string;
  zone: string;
  offset: string;
  flag: string;
}

export interface TimezoneGroup {
  continent: string;
  entries: TimezoneEntry[];
}

/** name, ISO 3166 code, IANA zone. */
type Row = readonly [string, string, string];

const ROWS: readonly (readonly [string, readonly Row[]])[] = [
  [
    "America",
    [
      ["Antigua and Barbuda", "AG", "America/Antigua"],
      ["Argentina", "AR", "America/Argentina/Buenos_Aires"],
      ["Bahamas", "BS", "America/Nassau"],
      ["Barbados", "BB", "America/Barbados"],
      ["Belize", "BZ", "America/Belize"],
      ["Bolivia", "BO", "America/La_Paz"],
      ["Brazil (Brasília Time)", "BR", "America/Sao_Paulo"],
      ["Canada (Atlantic Time)", "CA", "America/Halifax"],
      ["Canada (Central Time)", "CA", "America/Winnipeg"],
      ["Canada (Eastern Time)", "CA", "America/Toronto"],
      ["Canada (Mountain Time)", "CA", "America/Edmonton"],
      ["Canada (Newfoundland Time)", "CA", "America/St_Johns"],
      ["Canada (Pacific Time)", "CA", "America/Vancouver"],
      ["Chile (Santiago)", "CL", "America/Santiago"],
      ["Colombia", "CO", "America/Bogota"],
      ["Costa Rica", "CR", "America/Costa_Rica"],
      ["Cuba", "CU", "America/Havana"],
      ["Dominica", "DM", "America/Dominica"],
      ["Dominican Republic", "DO", "America/Santo_Domingo"],
      ["Ecuador", "EC", "America/Guayaquil"],
      ["El Salvador", "SV", "America/El_Salvador"],
      ["Grenada", "GD", "America/Grenada"],
      ["Guatemala", "GT", "America/Guatemala"],
      ["Guyana", "GY", "America/Guyana"],
      ["Haiti", "HT", "America/Port-au-Prince"],
      ["Honduras", "HN", "America/Tegucigalpa"],
      ["Jamaica", "JM", "America/Jamaica"],
      ["Mexico (Central Time)", "MX", "America/Mexico_City"],
      ["Mexico (Mountain Time)", "MX", "America/Mazatlan"],
      ["Mexico (Pacific Time)", "MX", "America/Tijuana"],
      ["Nicaragua", "NI", "America/Managua"],
      ["Panama", "PA", "America/Panama"],
      ["Paraguay", "PY", "America/Asuncion"],
      ["Peru", "PE", "America/Lima"],
      ["Saint Kitts and Nevis", "KN", "America/St_Kitts"],
      ["Saint Lucia", "LC", "America/St_Lucia"],
      ["Saint Vincent and the Grenadines", "VC", "America/St_Vincent"],
      ["Suriname", "SR", "America/Paramaribo"],
      ["Trinidad and Tobago", "TT", "America/Port_of_Spain"],
      ["United States (Central Time)", "US", "America/Chicago"],
      ["United States (Eastern Time)", "US", "America/New_York"],
      ["United States (Mountain Time)", "US", "America/Denver"],
      ["United States (Pacific Time)", "US", "America/Los_Angeles"],
      ["Uruguay", "UY", "America/Montevideo"],
      ["Venezuela", "VE", "America/Caracas"],
    ],
  ],
  [
    "Africa",
    [
      ["Algeria", "DZ", "Africa/Algiers"],
      ["Angola", "AO", "Africa/Luanda"],
      ["Benin", "BJ", "Africa/Porto-Novo"],
      ["Botswana", "BW", "Africa/Gaborone"],
      ["Burkina Faso", "BF", "Africa/Ouagadougou"],
      ["Burundi", "BI", "Africa/Bujumbura"],
      ["Cameroon", "CM", "Africa/Douala"],
      ["Cape Verde", "CV", "Atlantic/Cape_Verde"],
      ["Central African Republic", "CF", "Africa/Bangui"],
      ["Chad", "TD", "Africa/Ndjamena"],
      ["Comoros", "KM", "Indian/Comoro"],
      ["Democratic Republic of the Congo", "CD", "Africa/Kinshasa"],
      ["Djibouti", "DJ", "Africa/Djibouti"],
      ["Egypt", "EG", "Africa/Cairo"],
      ["Equatorial Guinea", "GQ", "Africa/Malabo"],
      ["Eritrea", "ER", "Africa/Asmara"],
      ["Eswatini", "SZ", "Africa/Mbabane"],
      ["Ethiopia", "ET", "Africa/Addis_Ababa"],
      ["Gabon", "GA", "Africa/Libreville"],
      ["Gambia", "GM", "Africa/Banjul"],
      ["Ghana", "GH", "Africa/Accra"],
      ["Guinea", "GN", "Africa/Conakry"],
      ["Guinea-Bissau", "GW", "Africa/Bissau"],
      ["Ivory Coast", "CI", "Africa/Abidjan"],
      ["Kenya", "KE", "Africa/Nairobi"],
      ["Lesotho", "LS", "Africa/Maseru"],
      ["Liberia", "LR", "Africa/Monrovia"],
      ["Libya", "LY", "Africa/Tripoli"],
      ["Madagascar", "MG", "Indian/Antananarivo"],
      ["Malawi", "MW", "Africa/Blantyre"],
      ["Mali", "ML", "Africa/Bamako"],
      ["Mauritania", "MR", "Africa/Nouakchott"],
      ["Mauritius", "MU", "Indian/Mauritius"],
      ["Morocco", "MA", "Africa/Casablanca"],
      ["Mozambique", "MZ", "Africa/Maputo"],
      ["Namibia", "NA", "Africa/Windhoek"],
      ["Niger", "NE", "Africa/Niamey"],
      ["Nigeria", "NG", "Africa/Lagos"],
      ["Republic of the Congo", "CG", "Africa/Brazzaville"],
      ["Rwanda", "RW", "Africa/Kigali"],
      ["Sao Tome and Principe", "ST", "Africa/Sao_Tome"],
      ["Senegal", "SN", "Africa/Dakar"],
      ["Seychelles", "SC", "Indian/Mahe"],
      ["Sierra Leone", "SL", "Africa/Freetown"],
      ["Somalia", "SO", "Africa/Mogadishu"],
      ["South Africa", "ZA", "Africa/Johannesburg"],
      ["South Sudan", "SS", "Africa/Juba"],
      ["Sudan", "SD", "Africa/Khartoum"],
      ["Tanzania", "TZ", "Africa/Dar_es_Salaam"],
      ["Togo", "TG", "Africa/Lome"],
      ["Tunisia", "TN", "Africa/Tunis"],
      ["Uganda", "UG", "Africa/Kampala"],
      ["Zambia", "ZM", "Africa/Lusaka"],
      ["Zimbabwe", "ZW", "Africa/Harare"],
    ],
  ],
  [
    "Asia",
    [
      ["Afghanistan", "AF", "Asia/Kabul"],
      ["Armenia", "AM", "Asia/Yerevan"],
      ["Azerbaijan", "AZ", "Asia/Baku"],
      ["Bahrain", "BH", "Asia/Bahrain"],
      ["Bangladesh", "BD", "Asia/Dhaka"],
      ["Bhutan", "BT", "Asia/Thimphu"],
      ["Brunei", "BN", "Asia/Brunei"],
      ["Cambodia", "KH", "Asia/Phnom_Penh"],
      ["China", "CN", "Asia/Shanghai"],
      ["Cyprus", "CY", "Asia/Nicosia"],
      ["Georgia", "GE", "Asia/Tbilisi"],
      ["India", "IN", "Asia/Kolkata"],
      ["Indonesia", "ID", "Asia/Jakarta"],
      ["Iran", "IR", "Asia/Tehran"],
      ["Iraq", "IQ", "Asia/Baghdad"],
      ["Israel", "IL", "Asia/Jerusalem"],
      ["Japan", "JP", "Asia/Tokyo"],
      ["Jordan", "JO", "Asia/Amman"],
      ["Kuwait", "KW", "Asia/Kuwait"],
      ["Kyrgyzstan", "KG", "Asia/Bishkek"],
      ["Laos", "LA", "Asia/Vientiane"],
      ["Lebanon", "LB", "Asia/Beirut"],
      ["Malaysia", "MY", "Asia/Kuala_Lumpur"],
      ["Maldives", "MV", "Indian/Maldives"],
      ["Mongolia", "MN", "Asia/Ulaanbaatar"],
      ["Myanmar", "MM", "Asia/Yangon"],
      ["Nepal", "NP", "Asia/Kathmandu"],
      ["North Korea", "KP", "Asia/Pyongyang"],
      ["Oman", "OM", "Asia/Muscat"],
      ["Pakistan", "PK", "Asia/Karachi"],
      ["Philippines", "PH", "Asia/Manila"],
      ["Qatar", "QA", "Asia/Qatar"],
      ["Saudi Arabia", "SA", "Asia/Riyadh"],
      ["Singapore", "SG", "Asia/Singapore"],
      ["South Korea", "KR", "Asia/Seoul"],
      ["Sri Lanka", "LK", "Asia/Colombo"],
      ["Syria", "SY", "Asia/Damascus"],
      ["Taiwan", "TW", "Asia/Taipei"],
      ["Tajikistan", "TJ", "Asia/Dushanbe"],
      ["Thailand", "TH", "Asia/Bangkok"],
      ["Timor-Leste", "TL", "Asia/Dili"],
      ["Turkmenistan", "TM", "Asia/Ashgabat"],
      ["United Arab Emirates", "AE", "Asia/Dubai"],
      ["Uzbekistan", "UZ", "Asia/Tashkent"],
      ["Vietnam", "VN", "Asia/Ho_Chi_Minh"],
      ["Yemen", "YE", "Asia/Aden"],
      ["Kazakhstan", "KZ", "Asia/Almaty"],
      ["Palestine", "PS", "Asia/Gaza"],
    ],
  ],
  [
    "Europe",
    [
      ["Albania", "AL", "Europe/Tirane"],
      ["Andorra", "AD", "Europe/Andorra"],
      ["Austria", "AT", "Europe/Vienna"],
      ["Belarus", "BY", "Europe/Minsk"],
      ["Belgium", "BE", "Europe/Brussels"],
      ["Bosnia and Herzegovina", "BA", "Europe/Sarajevo"],
      ["Bulgaria", "BG", "Europe/Sofia"],
      ["Croatia", "HR", "Europe/Zagreb"],
      ["Czech Republic", "CZ", "Europe/Prague"],
      ["Denmark", "DK", "Europe/Copenhagen"],
      ["Estonia", "EE", "Europe/Tallinn"],
      ["Finland", "FI", "Europe/Helsinki"],
      ["France", "FR", "Europe/Paris"],
      ["Germany", "DE", "Europe/Berlin"],
      ["Greece", "GR", "Europe/Athens"],
      ["Hungary", "HU", "Europe/Budapest"],
      ["Iceland", "IS", "Atlantic/Reykjavik"],
      ["Ireland", "IE", "Europe/Dublin"],
      ["Italy", "IT", "Europe/Rome"],
      ["Kosovo", "XK", "Europe/Belgrade"],
      ["Latvia", "LV", "Europe/Riga"],
      ["Liechtenstein", "LI", "Europe/Vaduz"],
      ["Lithuania", "LT", "Europe/Vilnius"],
      ["Luxembourg", "LU", "Europe/Luxembourg"],
      ["Malta", "MT", "Europe/Malta"],
      ["Moldova", "MD", "Europe/Chisinau"],
      ["Monaco", "MC", "Europe/Monaco"],
      ["Montenegro", "ME", "Europe/Podgorica"],
      ["Netherlands", "NL", "Europe/Amsterdam"],
      ["North Macedonia", "MK", "Europe/Skopje"],
      ["Norway", "NO", "Europe/Oslo"],
      ["Poland", "PL", "Europe/Warsaw"],
      ["Portugal", "PT", "Europe/Lisbon"],
      ["Romania", "RO", "Europe/Bucharest"],
      ["Russia (Moscow)", "RU", "Europe/Moscow"],
      ["San Marino", "SM", "Europe/San_Marino"],
      ["Serbia", "RS", "Europe/Belgrade"],
      ["Slovakia", "SK", "Europe/Bratislava"],
      ["Slovenia", "SI", "Europe/Ljubljana"],
      ["Spain", "ES", "Europe/Madrid"],
      ["Sweden", "SE", "Europe/Stockholm"],
      ["Switzerland", "CH", "Europe/Zurich"],
      ["Turkey", "TR", "Europe/Istanbul"],
      ["Ukraine", "UA", "Europe/Kiev"],
      ["United Kingdom", "GB", "Europe/London"],
      ["Vatican City", "VA", "Europe/Vatican"],
    ],
  ],
  [
    "Oceania",
    [
      ["Australia (Central Standard Time)", "AU", "Australia/Adelaide"],
      ["Australia (Eastern Standard Time)", "AU", "Australia/Sydney"],
      ["Australia (Western Standard Time)", "AU", "Australia/Perth"],
      ["Fiji", "FJ", "Pacific/Fiji"],
      ["Kiribati (Line Islands)", "KI", "Pacific/Kiritimati"],
      ["Marshall Islands", "MH", "Pacific/Majuro"],
      ["Micronesia (Pohnpei)", "FM", "Pacific/Pohnpei"],
      ["Nauru", "NR", "Pacific/Nauru"],
      ["New Zealand", "NZ", "Pacific/Auckland"],
      ["Palau", "PW", "Pacific/Palau"],
      ["Papua New Guinea", "PG", "Pacific/Port_Moresby"],
      ["Samoa", "WS", "Pacific/Apia"],
      ["Solomon Islands", "SB", "Pacific/Guadalcanal"],
      ["Tuvalu", "TV", "Pacific/Funafuti"],
      ["Vanuatu", "VU", "Pacific/Efate"],
      ["Tonga", "TO", "Pacific/Tongatapu"],
    ],
  ],
];

/** The zone's offset at `at` as "GMT+5:30", "GMT-4" or "GMT+0"; null for a zone the page does not know. */
export function zoneOffset(zone: string, at: Date = new Date()): string | null {
  try {
    const parts = new Intl.DateTimeFormat("en-US", { timeZone: zone, timeZoneName: "shortOffset" }).formatToParts(at);
    const name = parts.find((part) => part.type === "timeZoneName")?.value ?? "";
    if (name === "GMT" || name === "UTC") return "GMT+0";
    return /^GMT[+-]\d{1,2}(:\d{2})?$/.test(name) ? name : null;
  } catch {
    return null;
  }
}

/** The regional-indicator emoji of a two-letter country code. */
export function flagEmoji(code: string): string {
  return String.fromCodePoint(...[...code.toUpperCase()].map((c) => 0x1f1e6 + c.charCodeAt(0) - 65));
}

/** The groups with each zone's offset at `at`; a zone the page's data lacks is left out. */
export function timezoneGroups(at: Date = new Date()): TimezoneGroup[] {
  return ROWS.map(([continent, rows]) => {
    const entries: TimezoneEntry[] = [];
    rows.forEach(([name, code, zone], index) => {
      const offset = zoneOffset(zone, at);
      if (!offset) return;
      const id = [continent, code, offset.replace(/[^A-Za-z0-9]/g, ""), index].join("-");
      entries.push({ id, name, code, zone, offset, flag: flagEmoji(code) });
    });
    return { continent, entries };
  });
}

function folded(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .normalize("NFD")
    .replace(/\p{Diacritic}/gu, "");
}

/** Words of a text for search: blanks, brackets, commas, slashes and underscores part them; "UTC +5" is one word. */
function words(text: string): string[] {
  return folded(text)
    .replace(/\b(utc|gmt)\s+(?=[+\-\u2212])/g, "$1")
    .split(/[\s(),/_]+/)
    .filter((word) => word !== "");
}

/** An offset as a person types it ("utc", "gmt+5", "utc+5:3", "+5:30"): sign, hours and minutes typed so far. */
interface TypedOffset {
  sign: string | null;
  hours: string;
  /** Null when no colon was typed; "" after the colon alone. */
  minutes: string | null;
}

function typedOffset(word: string): TypedOffset | null {
  const found = /^(utc|gmt)?(?:([+\-\u2212])(\d{0,2})(?::(\d{0,2}))?)?$/.exec(word);
  if (!found || (!found[1] && !found[2])) return null;
  return { sign: found[2] ? (found[2] === "+" ? "+" : "-") : null, hours: found[3] ?? "", minutes: found[4] ?? null };
}

/**
 * Whether an entry's offset ("GMT+5:30") is the typed one: "utc" and "gmt"
 * alone are UTC itself, "utc+5" the whole hour, "utc+5:" any minutes of
 * it and "utc+5:3" the minutes that begin so; a sign alone takes its side.
 */
function offsetMatches(offset: string, typed: TypedOffset): boolean {
  const [, sign, hours, minutes = ""] = /^GMT([+-])(\d+)(?::(\d+))?$/.exec(offset) ?? [];
  if (sign === undefined) return false;
  if (typed.sign === null) return hours === "0";
  if (typed.hours === "") return hours === "0" || sign === typed.sign;
  if (Number(typed.hours) !== Number(hours) || (hours !== "0" && sign !== typed.sign)) return false;
  if (typed.minutes === null) return minutes === "";
  return minutes.startsWith(typed.minutes);
}

/** Every word of an entry's name, code and zone, and its zone whole. */
function searchWords(entry: TimezoneEntry): string[] {
  return [...words(`${entry.name} ${entry.code} ${entry.zone}`), folded(entry.zone)];
}

/** Whether every word of the query begins some word of the entry (case and accents ignored) or, typed as an offset, is its offset. */
function matches(entry: TimezoneEntry, wanted: readonly string[]): boolean {
  const have = searchWords(entry);
  return wanted.every((word) => {
    const offset = typedOffset(word);
    return offset ? offsetMatches(entry.offset, offset) : have.some((candidate) => candidate.startsWith(word));
  });
}

/**
 * Entries of which every word of the query begins some word of the entry
 * (case and accents ignored), or whose offset is the one typed: "kingdom",
 * "gb", "kolkata", "utc+5:30" and "united k" all find what a person means.
 * An empty query matches all.
 */
export function searchTimezones(groups: TimezoneGroup[], query: string): TimezoneGroup[] {
  const wanted = words(query);
  return groups
    .map((group) => ({ continent: group.continent, entries: group.entries.filter((entry) => matches(entry, wanted)) }))
    .filter((group) => group.entries.length > 0);
}

/**
 * The entries a search finds, best first: those whose country name starts
 * with the typed text, then those whose city or zone name does ("kolkata",
 * "indian/…"), then the other matches; each rank in the table's order. So
 * "india" lists India before the islands of the Indian Ocean.
 */
export function rankTimezones(groups: TimezoneGroup[], query: string): TimezoneEntry[] {
  const typed = folded(query);
  const found = searchTimezones(groups, query).flatMap((group) => group.entries);
  const rank = (entry: TimezoneEntry) => {
    if (folded(entry.name).startsWith(typed)) return 0;
    const zone = folded(entry.zone);
    const city = zone.slice(zone.lastIndexOf("/") + 1).replace(/_/g, " ");
    return zone.startsWith(typed) || city.startsWith(typed) ? 1 : 2;
  };
  // A stable sort: the table's order within each rank.
  return found.map((entry, index) => ({ entry, index, rank: rank(entry) })).sort((a, b) => a.rank - b.rank || a.index - b.index).map((r) => r.entry);
}

export function isTimezoneEntry(value: unknown): value is TimezoneEntry {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return ["id", "name", "code", "offset"].every((key) => typeof entry[key] === "string");
}

const alphanumeric = (text: string) => text.replace(/[^A-Za-z0-9]/g, "");

/**
 * The entry an id names. Two id forms have been stored as users' zones: the
 * picker's (continent, code, offset, position) and one that carries the zone
 * name in place of the offset; the second is found by its zone, as positions
 * in it followed another order.
 */
export function entryOfId(groups: TimezoneGroup[], id: string): TimezoneEntry | undefined {
  for (const group of groups) {
    if (!id.startsWith(`${group.continent}-`)) continue;
    const exact = group.entries.find((entry) => entry.id === id);
    if (exact) return exact;
    const [, code, zoneText, position] = id.split("-");
    const byZone = group.entries.find((entry) => entry.code === code && alphanumeric(entry.zone) === zoneText);
    if (byZone) return byZone;
    // A picker id saved in another season carries another offset.
    const byPosition = group.entries.find((entry) => entry.code === code && entry.id.endsWith(`-${position}`));
    if (byPosition && /^GMT\d+$/.test(zoneText ?? "")) return byPosition;
  }
  return undefined;
}

/**
 * The entry to show for `value`: the value itself when it is an entry; the
 * entry an id or a zone name names; for a saved offset or a zone outside the
 * table ("GMT+5:30", "UTC"), the last choice or the computer's own country
 * when either is on that offset now, else an entry standing for the saved
 * text itself, so the picker never shows another zone than the saved one.
 * Without a value: the last choice, else the computer's own country (India
 * for an Asian zone the table lacks), else none.
 */
export function shownEntry(
  groups: TimezoneGroup[],
  value: unknown,
  remembered: TimezoneEntry | null,
  computerZone: string = Intl.DateTimeFormat().resolvedOptions().timeZone,
): TimezoneEntry | null {
  if (isTimezoneEntry(value)) return value;
  const own = entryOfZone(groups, computerZone);
  const saved = typeof value === "string" ? value.trim() : "";
  if (saved !== "") {
    const named = entryOfId(groups, saved) ?? entryOfZone(groups, saved);
    if (named) return named;
    const fixed = fixedOffsetMinutes(saved);
    const offset = fixed !== null ? offsetLabel(fixed) : zoneOffset(saved);
    if (offset !== null) {
      if (remembered?.offset === offset) return remembered;
      if (own?.offset === offset) return own;
      const zone = fixed === null ? saved : fixed === 0 ? "UTC" : offset;
      return { id: `saved:${saved}`, name: saved, code: "", zone, offset, flag: "🌐" };
    }
  }
  if (remembered) return remembered;
  if (own) return own;
  if (computerZone.startsWith("Asia")) return groups.find((group) => group.continent === "Asia")?.entries.find((entry) => entry.code === "IN") ?? null;
  return null;
}

/** The first entry on the zone `zone` (an IANA name), if the table has one. */
export function entryOfZone(groups: TimezoneGroup[], zone: string): TimezoneEntry | undefined {
  return groups.flatMap((group) => group.entries).find((entry) => entry.zone === zone);
}
