"""A wall clock moved forward by a whole number of seconds for every process the test starts from then on
(the program with its web processes, the stand-in service, the driver), and the test's own reading of
it. libfaketime moves the wall clock only: the monotonic and boot-time clocks stay real, so lengths
measured on them see no jump, as if the machine had been started at the moved moment."""
import glob, os, subprocess, sys, time

# Debian's libfaketime (scripts/setup installs it), in the machine's multiarch folder.
LIBRARY_PATTERN = "/usr/lib/*/faketime/libfaketime.so.1"


class MovedClock:
    def __init__(self, offset):
        libraries = glob.glob(LIBRARY_PATTERN)
        if not libraries:
            # A failure, not a skip: without it the test would check nothing, unnoticed.
            print(f"FAILED: needs libfaketime ({LIBRARY_PATTERN}) to move the clock: run scripts/setup")
            sys.exit(1)
        self.offset = int(offset)
        preload = os.environ.get("LD_PRELOAD")
        # A relative offset rather than a start date: each process reads real time plus the offset, so one
        # started later (a web process, the stand-in after a restart) is on the same clock as the others.
        os.environ.update(LD_PRELOAD=libraries[0] + (":" + preload if preload else ""),
                          FAKETIME=f"{self.offset:+d}", FAKETIME_DONT_FAKE_MONOTONIC="1")
        os.environ["FAKETIME_SHARED"] = self._shared_segment()

    def now(self):
        """The moved wall clock as Unix seconds."""
        return time.time() + self.offset

    def _shared_segment(self):
        """The names of the shared segment every process started here uses. libfaketime makes one in each
        process that finds none named in its environment, and only that process's own normal exit removes
        it: the driver and the stand-in, ended by a signal, would each leave theirs in /dev/shm. This
        helper makes the one they all share and removes it when it exits, once its input closes: when
        this test's process ends, however it ends."""
        self._owner = subprocess.Popen(
            [sys.executable, "-c", "import os, sys; print(os.environ['FAKETIME_SHARED'], flush=True); sys.stdin.read()"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        shared = self._owner.stdout.readline().strip()
        if not shared:
            print("FAILED: libfaketime did not load in a process started with it")
            sys.exit(1)
        return shared
