"""A wall clock moved forward by a whole number of seconds for every process the test starts from then on
(the program with its web processes, the stand-in service, the driver), and the test's own reading of
it. libfaketime moves the wall clock only: the monotonic and boot-time clocks stay real, so lengths
measured on them see no jump, as if the machine had been started at the moved moment."""
import glob, os, sys, time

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

    def now(self):
        """The moved wall clock as Unix seconds."""
        return time.time() + self.offset
