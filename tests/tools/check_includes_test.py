#!/usr/bin/env python3
"""The include check on small planted trees: a clean one passes, and each
include up or across the room order, of the shell from the core or of a test
double from the product is refused with its file and line, whichever way it
is written.

    check_includes_test.py <path of tools/check-includes>"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None

# A small order: app and sync stand on store, which stands on model and platform.
ROOMS = """\
# The order (a comment naming velkorin_room(app ROOMS base) changes nothing).
set(VELKORIN_ROOMS
  base json model platform platform/linux store sync app)
velkorin_room(base PUBLIC fmt::fmt)
velkorin_room(json ROOMS base PRIVATE date::date)
velkorin_room(model ROOMS json)
velkorin_room(platform ROOMS base)
velkorin_room(platform/linux ROOMS platform PRIVATE PkgConfig::X11LIBS)
velkorin_room(store ROOMS model platform
  PUBLIC SQLite::SQLite3)
velkorin_room(sync ROOMS store)
velkorin_room(app ROOMS store)
function(velkorin_room room)
  message(FATAL_ERROR "velkorin_room(${room}): not a call")
endfunction()
"""

CLEAN = {
    "src/core/CMakeLists.txt": ROOMS,
    # System headers resolve to no file of the checkout.
    "src/core/base/ids.hpp": '#pragma once\n#include <string>\n#include <gtk/gtk.h>\n'
                             '// #include "core/app/startup.hpp" is only a comment\n',
    # Beside it, and back into its own room.
    "src/core/base/utf8.cpp": '#include "ids.hpp"\n#include "../base/ids.hpp"\n#include <core/base/ids.hpp>\n',
    "src/core/json/kit.hpp": '#include "core/base/ids.hpp"\n',
    "src/core/model/record.hpp": '#include "core/json/kit.hpp"\n#include "core/base/ids.hpp"\n',
    "src/core/platform/files.hpp": '#include "core/base/ids.hpp"\n',
    # A test double may build on another and on what it stands in for.
    "src/core/platform/fake/fake_clock.hpp": '#include "core/platform/files.hpp"\n',
    "src/core/platform/fake/fake_clock.cpp": '#include "fake_clock.hpp"\n',
    "src/core/store/fake_pool.hpp": '#include "core/store/db.hpp"\n#include "core/platform/fake/fake_clock.hpp"\n',
    "src/core/platform/linux/x11.cpp": '#include "core/platform/linux/x11.hpp"\n#include "core/platform/files.hpp"\n',
    "src/core/platform/linux/x11.hpp": "#pragma once\n",
    "src/core/store/db.cpp": '#include "core/store/db.hpp"\n#include "core/model/record.hpp"\n',
    "src/core/store/db.hpp": '#include "core/platform/files.hpp"\n',
    # Reaches base and json only through store's rooms.
    "src/core/app/startup.cpp": '#include "core/store/db.hpp"\n#include "core/json/kit.hpp"\n#include "core/base/ids.hpp"\n',
    "src/core/sync/sync_hub.hpp": '#include "../store/db.hpp"\n',
    # The layers above the core stand on it.
    "src/shell/app_window.hpp": '#include <gtk/gtk.h>\n#include "core/sync/sync_hub.hpp"\n',
    "src/program.cpp": '#include "shell/app_window.hpp"\n#include "core/app/startup.cpp"\n',
    # Tests link the whole core and its backends.
    "tests/base/ids_test.cpp": '#include "core/app/startup.hpp"\n#include "core/platform/linux/x11.hpp"\n'
                               '#include "core/platform/fake/fake_clock.hpp"\n#include "shell/app_window.hpp"\n',
}


def plant(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, check=False)


class CheckIncludes(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        plant(self.root, CLEAN)

    def tearDown(self):
        self.folder.cleanup()

    def test_a_tree_that_keeps_the_order_passes(self):
        result = check(self.root)
        self.assertEqual((result.returncode, result.stdout),
                         (0, "check-includes: every include of the product keeps to the layers and the room order\n"), result.stderr)

    def test_an_include_the_room_may_not_make_is_refused_at_its_line(self):
        cases = [
            # An inline constant of a room above: links cleanly, so only this check sees it.
            ("src/core/base/limits.hpp", '#pragma once\n#include "core/store/db.hpp"\n', 2,
             'room base may not include room store ("core/store/db.hpp")'),
            # A room beside it that it does not declare.
            ("src/core/platform/paths.cpp", '#include "core/platform/files.hpp"\n#include "core/json/kit.hpp"\n', 2,
             'room platform may not include room json ("core/json/kit.hpp")'),
            # The Linux backends, which only programs link.
            ("src/core/store/open.cpp", '#  include "core/platform/linux/x11.hpp"\n', 1,
             'room store may not include room platform/linux ("core/platform/linux/x11.hpp")'),
            # A folder that is no room.
            ("src/core/model/more.hpp", '#include "core/nowhere/x.hpp"\n', 1,
             '"core/nowhere/x.hpp" is in no room of VELKORIN_ROOMS'),
            # A file whose folder is no room.
            ("src/core/loose/thing.cpp", '#include "core/base/ids.hpp"\n', 1,
             "the file's folder has no room in VELKORIN_ROOMS"),
            # A room above, written each way the compiler finds it.
            ("src/core/base/utf8.cpp", '#include <core/sync/sync_hub.hpp>\n', 1,
             "room base may not include room sync (<core/sync/sync_hub.hpp>)"),
            ("src/core/base/utf8.cpp", '#include "../sync/sync_hub.hpp"\n', 1,
             'room base may not include room sync ("../sync/sync_hub.hpp", which is src/core/sync/sync_hub.hpp)'),
            ("src/core/base/utf8.cpp", '#include "core/base/../sync/sync_hub.hpp"\n', 1,
             'room base may not include room sync ("core/base/../sync/sync_hub.hpp", '
             'which is src/core/sync/sync_hub.hpp)'),
            ("src/core/base/utf8.cpp", '#include "sync/sync_hub.hpp"\n', 1,
             'room base may not include room sync ("sync/sync_hub.hpp", which is src/core/sync/sync_hub.hpp)'),
            # The window layer, which stands on the core.
            ("src/core/base/utf8.cpp", '#include "shell/app_window.hpp"\n', 1,
             'the core may not include the shell ("shell/app_window.hpp")'),
            ("src/core/app/main_window.cpp", '#include <shell/app_window.hpp>\n', 1,
             "the core may not include the shell (<shell/app_window.hpp>)"),
            ("src/core/app/run.cpp", '#include "../../program.cpp"\n', 1,
             'the core may not include the program ("../../program.cpp", which is src/program.cpp)'),
            # A test double in the product, in the core or above it.
            ("src/core/base/utf8.cpp", '#include "core/platform/fake/fake_clock.hpp"\n', 1,
             'the product may not include a test double ("core/platform/fake/fake_clock.hpp")'),
            ("src/core/platform/paths.cpp", '#include "fake/fake_clock.hpp"\n', 1,
             'the product may not include a test double ("fake/fake_clock.hpp", '
             'which is src/core/platform/fake/fake_clock.hpp)'),
            ("src/core/app/run.cpp", '#include "core/store/fake_pool.hpp"\n', 1,
             'the product may not include a test double ("core/store/fake_pool.hpp")'),
            ("src/shell/tray.cpp", '#include <core/platform/fake/fake_clock.hpp>\n', 1,
             "the product may not include a test double (<core/platform/fake/fake_clock.hpp>)"),
        ]
        for name, text, line, message in cases:
            with self.subTest(name):
                path = os.path.join(self.root, name)
                kept = CLEAN.get(name)
                plant(self.root, {name: text})
                try:
                    result = check(self.root)
                finally:
                    if kept is None:
                        os.remove(path)
                    else:
                        plant(self.root, {name: kept})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                refused = result.stdout.splitlines()
                self.assertEqual(len(refused), 1, result.stdout)
                self.assertTrue(refused[0].startswith(f"{name}:{line}: {message}"), result.stdout)

    def test_without_the_order_it_stops(self):
        plant(self.root, {"src/core/CMakeLists.txt": "velkorin_room(base)\n"})
        result = check(self.root)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no single set(VELKORIN_ROOMS ...)", result.stderr)


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
