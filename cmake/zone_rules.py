#!/usr/bin/env python3
"""Build-time tool: writes the machine's time-zone rules (the compiled files under
/usr/share/zoneinfo) as the source of the web engine's zone table, which genrb
compiles to zoneinfo64.res.

The web view's script engine takes local time from its own zone table, which
is as old as the machine's copy of that library (on Debian 12, from 2022),
while this program, its service and the person's clock follow the machine's
rules, updated since. Where the two differ (Fiji, Mexico, Greenland, Egypt,
Paraguay, Kazakhstan ...), the page placed minutes on another day than the
program did. The program hands this table to the web processes instead.

    zone_rules.py <zoneinfo folder> <output .txt>"""
import calendar
import datetime
import os
import re
import struct
import sys
import time

UTC_TIME, WALL_TIME = 2, 0
SECONDS_PER_DAY = 86400


def read_tzif(path):
    """The 64-bit data of a compiled zone file: transition times, the type of
    each, the types as (UTC offset, is DST) and the closing rule string."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"TZif":
        raise ValueError(f"{path}: not a compiled zone file")

    def counts(at):
        return struct.unpack(">6l", data[at + 20:at + 44])

    isut, isstd, leap, times, types, chars = counts(0)
    second = 44 + times * 5 + types * 6 + chars + leap * 8 + isstd + isut
    if data[4:5] < b"2" or data[second:second + 4] != b"TZif":
        raise ValueError(f"{path}: has no 64-bit data")
    isut, isstd, leap, times, types, chars = counts(second)
    at = second + 44
    transitions = list(struct.unpack(f">{times}q", data[at:at + times * 8]))
    at += times * 8
    type_of = list(data[at:at + times])
    at += times
    kinds = [struct.unpack(">lBB", data[at + i * 6:at + i * 6 + 6])[:2] for i in range(types)]
    at += types * 6 + chars + leap * 12 + isstd + isut
    footer = data[at:].split(b"\n")
    rule = footer[1].decode() if len(footer) > 1 else ""
    return transitions, type_of, [(offset, bool(dst)) for offset, dst in kinds], rule


def split_offsets(transitions, type_of, kinds):
    """Each type as (standard offset, daylight saving), which the engine keeps
    apart: a daylight type's standard offset is that of the standard time
    next to it. A saving that comes out negative (a winter "daylight" time)
    is kept as standard time, with the same offset in all."""
    raw = {}
    for i, kind in enumerate(type_of):
        if not kinds[kind][1] or kind in raw:
            continue
        neighbours = [type_of[i - 1] if i > 0 else 0] + type_of[i + 1:i + 2]
        for other in neighbours:
            if not kinds[other][1]:
                raw[kind] = kinds[other][0]
                break
    pairs = []
    for kind, (offset, dst) in enumerate(kinds):
        standard = raw.get(kind, offset - 3600) if dst else offset
        if offset - standard < 0:
            standard = offset
        pairs.append((standard, offset - standard))
    return pairs


POSIX_NAME = r"(?:<[^>]*>|[A-Za-z]{3,})"
POSIX_OFFSET = r"[+-]?\d{1,3}(?::\d{2}){0,2}"


def posix_seconds(text):
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("+-").split(":")]
    parts += [0] * (3 - len(parts))
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


class Change:
    """One yearly change of a closing rule, "Mm.w.d[/time]": the w-th (5: the
    last) weekday d of month m, at a time on the wall clock in force before it."""

    def __init__(self, text, offset_before, offset_after):
        found = re.fullmatch(rf"M(\d+)\.(\d)\.(\d)(?:/({POSIX_OFFSET}))?", text)
        if not found:
            raise ValueError(text)
        self.month, self.week, self.weekday = (int(found.group(i)) for i in (1, 2, 3))
        self.at = posix_seconds(found.group(4)) if found.group(4) else 7200
        self.offset_before, self.offset_after = offset_before, offset_after

    def moment(self, year):
        """When it happens in `year`, as Unix seconds."""
        first = datetime.date(year, self.month, 1)
        day = 1 + (self.weekday - first.isoweekday() % 7) % 7 + 7 * (self.week - 1)
        days_in_month = calendar.monthrange(year, self.month)[1]
        while day > days_in_month:
            day -= 7
        return calendar.timegm((year, self.month, day, 0, 0, 0)) + self.at - self.offset_before

    def encoded(self):
        """As the engine's month, day, weekday, time and time mode (None when
        it cannot say it)."""
        at, mode = self.at, WALL_TIME
        if not 0 <= at <= SECONDS_PER_DAY:
            # Outside the day's wall clock, the same moment in UTC is inside it.
            at, mode = at - self.offset_before, UTC_TIME
            if not 0 <= at <= SECONDS_PER_DAY:
                return None
        return [self.month - 1, -1 if self.week == 5 else self.week, self.weekday + 1, at, mode]


def closing_rule(rule):
    """The closing rule of a zone with daylight saving: its standard offset,
    its saving and its two yearly changes, into and out of the saving. None
    when the zone keeps one offset."""
    found = re.fullmatch(rf"{POSIX_NAME}({POSIX_OFFSET}){POSIX_NAME}({POSIX_OFFSET})?,([^,]+),([^,]+)", rule)
    if not found:
        return None
    standard = -posix_seconds(found.group(1))
    daylight = -posix_seconds(found.group(2)) if found.group(2) else standard + 3600
    try:
        changes = [Change(found.group(3), standard, daylight), Change(found.group(4), daylight, standard)]
    except ValueError:
        return None
    if daylight < standard:
        # A negative saving (winter time as the "daylight" time) is the same
        # clock as a positive one taken the other way round.
        standard, daylight = daylight, standard
        changes.reverse()
    return standard, daylight - standard, changes


def first_ruled_year(rule, transitions, offsets, first_offset):
    """The first year from which the closing rule gives every listed change of
    offset and the offset each year begins with: the list ends partway through
    a year (2037 or 2038), so the engine takes the rule for whole years from
    there, and the list only before."""
    changes = []
    offset = first_offset
    for moment, after in zip(transitions, offsets):
        if after != offset:
            changes.append((moment, after))
        offset = after

    def listed_in(year):
        return {change for change in changes if time.gmtime(change[0]).tm_year == year}

    def listed_at(moment):
        return ([first_offset] + [after for at, after in changes if at < moment])[-1]

    def ruled_at_start(year):
        return max((change.moment(year - 1), change.offset_after) for change in rule[2])[1]

    last_year = time.gmtime(transitions[-1]).tm_year if transitions else 1970
    year = last_year
    while year > 1970:
        ruled = {(change.moment(year), change.offset_after) for change in rule[2]}
        if year == last_year:
            ruled = {change for change in ruled if change[0] <= transitions[-1]}
        if listed_in(year) != ruled or listed_at(calendar.timegm((year, 1, 1, 0, 0, 0))) != ruled_at_start(year):
            break
        year -= 1
    return year + 1


def zone_table(path):
    """One zone's entry in the engine's table."""
    transitions, type_of, kinds, footer = read_tzif(path)
    rule = closing_rule(footer)
    encoded = None
    if rule is not None:
        numbers = [change.encoded() for change in rule[2]]
        if None not in numbers:
            encoded = numbers[0] + numbers[1] + [rule[1]]
    lines = []
    if encoded is not None:
        final_year = first_ruled_year(rule, transitions, [kinds[kind][0] for kind in type_of], kinds[0][0])
        kept = [i for i, t in enumerate(transitions) if t < calendar.timegm((final_year, 1, 1, 0, 0, 0))]
        transitions, type_of = [transitions[i] for i in kept], [type_of[i] for i in kept]
        lines += [f'finalRule {{ "{rule_name(encoded)}" }}', f"finalRaw:int {{ {rule[0]} }}",
                  f"finalYear:int {{ {final_year} }}"]
    # Times outside 32 bits as their high and low halves, each a signed 32-bit number.
    halves = lambda t: f"{t >> 32}, {(t & 0xFFFFFFFF) - (1 << 32 if t & 0x80000000 else 0)}"
    before = [t for t in transitions if t < -2**31]
    within = [t for t in transitions if -2**31 <= t < 2**31]
    after = [t for t in transitions if t >= 2**31]
    if before:
        lines.append("transPre32:intvector { " + ", ".join(halves(t) for t in before) + " }")
    if within:
        lines.append("trans:intvector { " + ", ".join(str(t) for t in within) + " }")
    if after:
        lines.append("transPost32:intvector { " + ", ".join(halves(t) for t in after) + " }")
    pairs = split_offsets(transitions, type_of, kinds)
    lines.append("typeOffsets:intvector { " + ", ".join(f"{raw}, {dst}" for raw, dst in pairs) + " }")
    if transitions:
        lines.append('typeMap:bin { "' + "".join(f"{kind:02x}" for kind in type_of) + '" }')
    return lines


RULES = {}


def rule_name(numbers):
    """Zones that share a yearly rule share its entry."""
    key = tuple(numbers)
    if key not in RULES:
        RULES[key] = f"R{len(RULES)}"
    return RULES[key]


def names(zoneinfo):
    """Every zone and link the machine's source lists, as {name: its zone}."""
    zones, links = set(), {}
    with open(os.path.join(zoneinfo, "tzdata.zi")) as source:
        for line in source:
            fields = line.split()
            if fields[:1] == ["Z"]:
                zones.add(fields[1])
            elif fields[:1] == ["L"]:
                links[fields[2]] = fields[1]
    table = {zone: zone for zone in zones}
    for link in links:
        target = link
        while target in links:
            target = links[target]
        if target in zones:
            table[link] = target
    return table


def regions(zoneinfo, table):
    """Each name's country code (from zone.tab; "001" for the zones of no country)."""
    codes = {}
    with open(os.path.join(zoneinfo, "zone.tab")) as tab:
        for line in tab:
            if not line.startswith("#") and line.strip():
                code, _, name = line.split("\t")[:3]
                codes[name.strip()] = code
    return {name: codes.get(name, codes.get(zone, "001")) for name, zone in table.items()}


def version(zoneinfo):
    with open(os.path.join(zoneinfo, "tzdata.zi")) as source:
        found = re.match(r"# version (\S+)", source.readline())
    return found.group(1) if found else "unknown"


def main(zoneinfo, output):
    table = names(zoneinfo)
    ordered = sorted(table, key=lambda name: name.encode())
    index = {name: i for i, name in enumerate(ordered)}
    linked = {}
    for name, zone in table.items():
        linked.setdefault(zone, []).append(index[name])
    country = regions(zoneinfo, table)
    out = ["// Generated from the machine's compiled zone files by cmake/zone_rules.py.",
           "zoneinfo64:table(nofallback) {", f'    TZVersion {{ "{version(zoneinfo)}" }}', "    Zones:array {"]
    for name in ordered:
        zone = table[name]
        if zone != name:
            out.append(f"        /* {name} */ :int {{ {index[zone]} }}")
            continue
        lines = zone_table(os.path.join(zoneinfo, name))
        if len(linked[zone]) > 1:
            lines.append("links:intvector { " + ", ".join(str(i) for i in sorted(linked[zone])) + " }")
        out.append(f"        /* {name} */ :table {{")
        out += [f"            {line}" for line in lines]
        out.append("        }")
    out.append("    }")
    out.append("    Names:array {")
    out += [f'        "{name}",' for name in ordered]
    out.append("    }")
    out.append("    Rules:table {")
    out += [f"        {name}:intvector {{ " + ", ".join(str(n) for n in key) + " }" for key, name in RULES.items()]
    out.append("    }")
    out.append("    Regions:array {")
    out += [f'        "{country[name]}",' for name in ordered]
    out.append("    }")
    out.append("}")
    with open(output, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:3])
