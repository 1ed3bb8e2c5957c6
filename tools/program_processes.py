"""What the measuring tools read of a running program: its process tree (the
program and the web-engine processes it starts) and, from /proc, each
process's memory, CPU time and writes."""
import os
import re
import signal
import subprocess
import time

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """The fields of /proc/<pid>/stat after the command name (which may hold spaces); None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(entry)
            if fields and int(fields[1]) == pid:
                found.append(int(entry))
    return found


def tree(pid):
    """`pid` and every process below it."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children(p)
    return found


def running(pid):
    """True while the process exists and has not ended (a zombie waiting to be reaped has)."""
    fields = _stat_fields(pid)
    return fields is not None and fields[0] not in ("Z", "X")


def memory_kib(pid):
    """Resident, proportional (shared pages split among their users) and private dirty sizes."""
    values = {"Rss": 0, "Pss": 0, "Private_Dirty": 0}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key = line.split(":")[0]
                if key in values:
                    values[key] = int(line.split()[1])
    except OSError:
        pass
    return values


def private_dirty_by_mapping(pid):
    """Private dirty KiB per mapped file (anonymous mappings as "[anon]", the heap and stacks by their
    kernel names), largest first: where a process's private memory sits, e.g. a library's relocated
    data in every process that loads it."""
    totals, current = {}, None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if re.match(r"^[0-9a-f]+-[0-9a-f]+$", fields[0]):
                    current = " ".join(fields[5:]) or "[anon]"
                elif fields[0] == "Private_Dirty:":
                    totals[current] = totals.get(current, 0) + int(fields[1])
    except OSError:
        pass
    return sorted(totals.items(), key=lambda item: -item[1])


def cpu_ticks(pid):
    """User plus system time the process has used, in clock ticks; 0 once it is gone."""
    fields = _stat_fields(pid)
    # utime and stime are the 14th and 15th fields of the whole line.
    return int(fields[11]) + int(fields[12]) if fields else 0


def name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def io_bytes(pid):
    """What the process has written: `write_bytes`, what it sent towards the disk (files only, counted
    when it dirties a page), and `wchar`, every byte it passed to a write call (pipes and sockets
    too). Zeros once it is gone."""
    values = {"write_bytes": 0, "wchar": 0}
    try:
        with open(f"/proc/{pid}/io") as f:
            for line in f:
                key, value = line.split(":")
                if key in values:
                    values[key] = int(value)
    except OSError:
        pass
    return values


SYNC_CALLS = "fsync,fdatasync,sync_file_range,syncfs,msync"


def sync_calls(pids, seconds):
    """How many fsync-like calls each process makes in `seconds`, counted by strace; None when strace
    is missing or may not attach. Tracing slows the traced calls, so this runs apart from CPU phases."""
    tracers = {}
    for pid in pids:
        try:
            tracers[pid] = subprocess.Popen(["strace", "-f", "-qq", "-c", "-e", f"trace={SYNC_CALLS}", "-p", str(pid)],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        except OSError:
            return None
    counts = {}
    try:
        time.sleep(seconds)
    finally:
        for pid, tracer in tracers.items():
            tracer.send_signal(signal.SIGINT)  # strace prints its summary on SIGINT
            _, summary = tracer.communicate(timeout=30)
            if "Operation not permitted" in summary:
                counts[pid] = None
                continue
            # Summary lines: % time, seconds, usecs/call, calls, [errors,] syscall.
            rows = re.findall(r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$", summary, re.M)
            counts[pid] = sum(int(calls) for calls, call in rows if call != "total")
    return counts
