// The real program under an X display (tools/desktop-session), in a private
// home: it starts once per user, and every way out of it (a close request on
// its main window, a termination signal, the display lost, a fatal signal)
// ends it the way the exit sequence says.
#include "core/platform/files.hpp"
#include "core/store/sqlite.hpp"
#include "support/checkout_paths.hpp"
#include "support/private_x_server.hpp"
#include "support/temp_dir.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, …) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace velkorin {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Program {
  pid_t pid = -1;
  fs::path out, err;
};

enum class RuntimeDir { given, none };

// `display` in place of the session's own, when given.
Program start(const fs::path& home, const std::string& name, RuntimeDir runtime = RuntimeDir::given,
              const std::string& display = "") {
  Program p{-1, home / (name + ".out"), home / (name + ".err")};
  std::vector<std::string> vars = {"HOME=" + home.string(), "NO_AT_BRIDGE=1"};
  if (runtime == RuntimeDir::given) vars.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
  if (!display.empty()) vars.push_back("DISPLAY=" + display);
  for (auto keep : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PATH"})
    if (const char* v = std::getenv(keep); v && (display.empty() || keep != std::string_view("DISPLAY")))
      vars.push_back(std::string(keep) + "=" + v);
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(velkorin::testing::program_file()), nullptr};
  // A build that leaves the program out (the sanitizer builds build only what
  // their suites run) fails here, naming the file, rather than waiting out a log.
  EXPECT_EQ(posix_spawn(&p.pid, velkorin::testing::program_file(), &actions, nullptr, argv, envp.data()), 0)
      << "cannot start " << velkorin::testing::program_file() << " (target velkorin)";
  posix_spawn_file_actions_destroy(&actions);
  return p;
}

std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

bool wait_for_text(const fs::path& file, const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (read_file(file).value_or("").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// True when another process holds the flock on `file`: a run that let its
// lock go reads as stale to a later run, which asks it to end.
bool locked_elsewhere(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Whether the store file alone, copied without its log as a backup would copy
// it, holds the store: its tables and the device's row. Empty when it does.
std::string store_file_alone_fails(const fs::path& data_folder, const fs::path& scratch) {
  const auto log = data_folder / "velkorin.db-wal";
  if (fs::exists(log) && fs::file_size(log) != 0)
    return fmt::format("the log still holds {} bytes", fs::file_size(log));
  const auto copy = scratch / "copy.db";
  std::error_code ec;
  fs::copy_file(data_folder / "velkorin.db", copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy the store: " + ec.message();
  auto db = sqlite::Connection::open(copy, SQLITE_OPEN_READONLY);
  if (!db) return db.error().message;
  auto tables = db->prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
  if (!tables || !tables->step().value_or(false)) return "the copy cannot be read";
  const auto count = tables->get_int64(0).value_or(0);
  return count > 0 ? "" : "the copy holds no tables";
}

// The unique bus name of process `pid` on the session bus; empty when it has none.
std::string bus_name_of(GDBusConnection* bus, pid_t pid) {
  GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!names) return "";
  std::string found;
  GVariantIter* iter = nullptr;
  g_variant_get(names, "(as)", &iter);
  for (const char* name = nullptr; found.empty() && g_variant_iter_next(iter, "&s", &name);) {
    if (name[0] != ':') continue;
    GVariant* owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!owner) continue;
    guint32 owner_pid = 0;
    g_variant_get(owner, "(u)", &owner_pid);
    if (static_cast<pid_t>(owner_pid) == pid) found = name;
    g_variant_unref(owner);
  }
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return found;
}

// Clicks the entry labelled `label` of the tray menu of process `pid`, as a
// desktop's tray host does over the session bus; false when none is found.
bool click_tray_entry(pid_t pid, const std::string& label) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  const auto name = bus_name_of(bus, pid);
  const char* menu = "/org/ayatana/NotificationItem/com_velkorin_app/Menu";
  GVariant* layout = name.empty()
                         ? nullptr
                         : g_dbus_connection_call_sync(bus, name.c_str(), menu, "com.canonical.dbusmenu", "GetLayout",
                                                       g_variant_new_parsed("(0, -1, ['label'])"), nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  std::optional<gint32> id;
  if (layout) {
    // (revision, (id, properties, children)): each child a variant of (id, properties, children).
    GVariant* root = g_variant_get_child_value(layout, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; !id && i < g_variant_n_children(children); ++i) {
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      gint32 child_id = 0;
      GVariant* properties = nullptr;
      g_variant_get_child(child, 0, "i", &child_id);
      properties = g_variant_get_child_value(child, 1);
      const char* text = nullptr;
      if (g_variant_lookup(properties, "label", "&s", &text) && label == text) id = child_id;
      g_variant_unref(properties);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    g_variant_unref(layout);
  }
  GVariant* clicked =
      id ? g_dbus_connection_call_sync(bus, name.c_str(), menu, "com.canonical.dbusmenu", "Event",
                                       g_variant_new("(isvu)", *id, "clicked", g_variant_new_int32(0), 0u), nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
         : nullptr;
  if (clicked) g_variant_unref(clicked);
  g_object_unref(bus);
  return clicked != nullptr;
}

// What every orderly way out leaves: the lock and port files gone, and the
// store file alone holding the store.
void expect_orderly_end(const fs::path& home, const std::string& way) {
  EXPECT_FALSE(fs::exists(home / "run/velkorin/velkorin_app_instance.lock")) << way;
  EXPECT_FALSE(fs::exists(home / "run/velkorin/velkorin_port.txt")) << way;
  EXPECT_EQ(store_file_alone_fails(home / ".local/share/Velkorin", home), "") << way;
}

// The process's file-creation mask, as the kernel reports it ("0077").
std::string umask_of(pid_t pid) {
  std::istringstream status(read_file(fmt::format("/proc/{}/status", pid)).value_or(""));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Umask:")) return line.substr(line.find_first_not_of(" \t", 6));
  return "";
}

// Every process started by `pid`, however deep, by their command names.
std::vector<std::pair<pid_t, std::string>> descendants_of(pid_t pid) {
  std::vector<std::pair<pid_t, std::string>> found;
  std::vector<pid_t> parents{pid};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      pid_t child = 0;
      if (std::sscanf(entry.path().filename().c_str(), "%d", &child) != 1) continue;
      // "pid (name) state ppid …": the name may hold spaces, so read after its last ')'.
      const auto stat = read_file(entry.path() / "stat").value_or("");
      const auto close = stat.rfind(')');
      if (close == std::string::npos) continue;
      int ppid = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) != 1 || ppid != parent) continue;
      found.emplace_back(child, stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
      parents.push_back(child);
    }
  }
  return found;
}

// Asks the window of process `pid` titled `title` to close, as a window
// manager's close button does.
bool request_close(pid_t pid, const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  const Atom wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool sent = false;
  if (XGetWindowProperty(display, root, client_list, 0, 1024, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    auto* windows = reinterpret_cast<Window*>(data);
    for (unsigned long i = 0; i < count && !sent; ++i) {
      unsigned char* owner = nullptr;
      unsigned long n = 0;
      bool ours = false;
      if (XGetWindowProperty(display, windows[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                             &owner) == Success &&
          owner) {
        ours = n == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(owner)) == pid;
        XFree(owner);
      }
      if (!ours) continue;
      unsigned char* name = nullptr;
      if (XGetWindowProperty(display, windows[i], wm_name, 0, 256, False, utf8, &type, &format, &n, &after, &name) ==
              Success &&
          name) {
        if (title == reinterpret_cast<char*>(name)) {
          XEvent event{};
          event.xclient.type = ClientMessage;
          event.xclient.window = windows[i];
          event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
          event.xclient.format = 32;
          event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
          event.xclient.data.l[1] = CurrentTime;
          XSendEvent(display, windows[i], False, NoEventMask, &event);
          XFlush(display);
          sent = true;
        }
        XFree(name);
      }
    }
    XFree(data);
  }
  XCloseDisplay(display);
  return sent;
}

TEST(Program, RunsOnceAndEndsWithCodeZeroAfterACloseRequest) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  testing::TempDir home;
  auto first = start(home.path(), "first");
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(wait_for_text(first.out, "✅ Database ready", 20s)) << read_file(first.out).value_or("");
  EXPECT_TRUE(wait_for_text(first.out, "✅ Activity logger initialized\n", 10s)) << read_file(first.out).value_or("");
  const auto lock = home / "run/velkorin/velkorin_app_instance.lock";
  EXPECT_EQ(read_file(lock), std::to_string(first.pid));
  EXPECT_TRUE(locked_elsewhere(lock)) << "the running program no longer holds its lock";

  auto second = start(home.path(), "second");
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(wait_exit(second.pid, 10s), 1);
  EXPECT_NE(read_file(second.err).value_or("").find("❌ Another instance is already running\n"), std::string::npos);

  bool sent = false;
  for (int i = 0; i < 100 && !(sent = request_close(first.pid, "Velkorin Desktop App")); ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(sent);
  const auto code = wait_exit(first.pid, 12s);
  if (!code) ::kill(first.pid, SIGKILL);
  EXPECT_EQ(code, 0);
  const auto out = read_file(first.out).value_or("");
  EXPECT_NE(out.find("🔄 Window close requested - preparing graceful shutdown...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("✅ Graceful shutdown completed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("📊 Ending logger session...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("✅ Cleanup completed\n"), std::string::npos) << out;
  expect_orderly_end(home.path(), "a close request");
}

// What a run leaves: everything in the one folder of its mode (named once in
// the log), folders 0700 and files 0600 there, what an earlier version left
// wider narrowed, nothing in the documents folder, and no port file after it.
// The web engine's own files there keep the modes it chose, within the user's.
TEST(Program, ARunKeepsItsFilesPrivateInItsOwnFolderAndTakesItsPortFileAlong) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  testing::TempDir home;
  // The built-in service address is not on loopback: a production run.
  const auto mode_folder = home / ".local/share/Velkorin";
  fs::create_directories(mode_folder / "generated/screenshots/7/42");
  (void)write_file_atomic(mode_folder / "generated/screenshots/7/42/old.webp", "webp", 0644);
  fs::permissions(mode_folder, fs::perms(0755));
  auto program = start(home.path(), "program");
  ASSERT_GT(program.pid, 0);
  ASSERT_TRUE(wait_for_text(program.out, "✅ App initialization completed", 30s)) << read_file(program.out).value_or("");
  const bool port_written = wait_for_text(program.err, "📝 Port written to", 5s);
  // The program and the web processes it started create everything for its user alone.
  EXPECT_EQ(umask_of(program.pid), "0077");
  const auto started = descendants_of(program.pid);
  EXPECT_TRUE(std::ranges::any_of(started, [](const auto& p) { return p.second.starts_with("WebKitWebProces"); }))
      << started.size() << " processes started";
  for (const auto& [pid, name] : started) EXPECT_EQ(umask_of(pid), "0077") << name;
  bool sent = false;
  for (int i = 0; i < 100 && !(sent = request_close(program.pid, "Velkorin Desktop App")); ++i)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(sent);
  const auto code = wait_exit(program.pid, 12s);
  if (!code) ::kill(program.pid, SIGKILL);
  EXPECT_EQ(code, 0);

  const auto out = read_file(program.out).value_or("");
  EXPECT_EQ(out.find("🔧 Mode: PRODUCTION\n"), out.rfind("🔧 Mode: ")) << out;
  EXPECT_NE(out.find("📁 Using app data directory: " + mode_folder.string() + "\n"), std::string::npos) << out;
  std::vector<std::string> modes;
  for (const auto& entry : fs::directory_iterator(home / ".local/share")) modes.push_back(entry.path().filename());
  EXPECT_EQ(modes, std::vector<std::string>{"Velkorin"});
  EXPECT_FALSE(fs::exists(home / "Documents"));
  if (port_written) {
    EXPECT_FALSE(fs::exists(home / "run/velkorin/velkorin_port.txt"));
  }

  std::vector<std::string> wide;
  for (auto it = fs::recursive_directory_iterator(mode_folder); it != fs::recursive_directory_iterator(); ++it) {
    const auto status = it->symlink_status();
    const auto mode = static_cast<unsigned>(status.permissions()) & 0777u;
    const auto relative = it->path().lexically_relative(mode_folder);
    const bool engines = *relative.begin() == "webview" && relative != "webview";
    if (engines ? (mode & 077u) != 0
                : (fs::is_directory(status) && mode != 0700u) || (fs::is_regular_file(status) && mode != 0600u))
      wide.push_back(fmt::format("{} {:o}", relative.string(), mode));
  }
  EXPECT_TRUE(wide.empty()) << fmt::format("{}", fmt::join(wide, ", "));
  EXPECT_EQ(fs::status(mode_folder).permissions(), fs::perms::owner_all);
}

// A data folder that is a link would send the store, captures and web-view
// data to wherever it points: the program refuses to start and says why.
TEST(Program, ADataFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
  testing::TempDir home;
  const auto elsewhere = home / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(home / ".local/share");
  fs::create_directory_symlink(elsewhere, home / ".local/share/Velkorin");
  auto program = start(home.path(), "program");
  ASSERT_GT(program.pid, 0);
  const auto code = wait_exit(program.pid, 20s);
  if (!code) ::kill(program.pid, SIGKILL);
  EXPECT_EQ(code, 1);
  const auto err = read_file(program.err).value_or("");
  EXPECT_NE(err.find("❌ Cannot keep the program's data: " + (home / ".local/share/Velkorin").string() +
                     " is a symbolic link, not a folder\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The folders above the program's own are the user's to arrange: a home
// reached through a link (as where /home links elsewhere) opens the store, and
// a shared session runtime folder keeps its mode, the lock living in a private
// folder of ours inside it.
TEST(Program, AHomeReachedThroughALinkAndASharedRuntimeFolderAreTheUsersOwn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  testing::TempDir tmp;
  const auto real = tmp / "disk/ann";
  fs::create_directories(real / "run");
  ASSERT_EQ(::chmod((real / "run").c_str(), 01777), 0);
  const auto home = tmp / "home";
  fs::create_directory_symlink(real, home);
  auto program = start(home, "program");
  ASSERT_GT(program.pid, 0);
  const bool ready = wait_for_text(program.out, "✅ Database ready", 20s);
  ::kill(program.pid, SIGTERM);
  const auto code = wait_exit(program.pid, 12s);
  if (!code) ::kill(program.pid, SIGKILL);
  const auto out = read_file(program.out).value_or("");
  ASSERT_TRUE(ready) << out << read_file(program.err).value_or("");
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::is_regular_file(real / ".local/share/Velkorin/velkorin.db"));
  EXPECT_NE(out.find("✅ Lock file created: " + (home / "run/velkorin/velkorin_app_instance.lock").string()),
            std::string::npos)
      << out;
  EXPECT_EQ(static_cast<unsigned>(fs::status(real / "run").permissions()), 01777u);
  EXPECT_EQ(fs::status(real / "run/velkorin").permissions(), fs::perms::owner_all);
}

// Without a session's runtime folder the lock file goes to a private folder in
// the user's own cache folder.
TEST(Program, WithoutARuntimeFolderItsLockLivesInTheUsersCache) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  testing::TempDir home;
  auto program = start(home.path(), "program", RuntimeDir::none);
  ASSERT_GT(program.pid, 0);
  const auto run = home / ".cache/velkorin/run";
  const bool locked =
      wait_for_text(program.out, "✅ Lock file created: " + (run / "velkorin_app_instance.lock").string(), 20s);
  const bool ready = locked && wait_for_text(program.out, "✅ Database ready", 20s);
  ::kill(program.pid, SIGTERM);
  const auto code = wait_exit(program.pid, 12s);
  if (!code) ::kill(program.pid, SIGKILL);
  ASSERT_TRUE(locked) << read_file(program.out).value_or("") << read_file(program.err).value_or("");
  EXPECT_TRUE(ready);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fs::status(run).permissions(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(run / "velkorin_app_instance.lock"));
}

TEST(Program, EveryTerminationSignalEndsItLikeACloseRequestAndAFatalOneDropsTheLock) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  struct Case {
    int signal;
    int code;
  };
  for (const auto& c : {Case{SIGTERM, 0}, Case{SIGINT, 0}, Case{SIGHUP, 0}, Case{SIGSEGV, 1}}) {
    const std::string way = strsignal(c.signal);
    testing::TempDir home;
    auto program = start(home.path(), "program");
    ASSERT_GT(program.pid, 0);
    // Up to the auto-sync's start: the port file is written by then.
    ASSERT_TRUE(wait_for_text(program.out, "✅ App initialization completed", 30s))
        << way << read_file(program.out).value_or("");
    ::kill(program.pid, c.signal);
    const auto code = wait_exit(program.pid, 15s);
    if (!code) ::kill(program.pid, SIGKILL);
    EXPECT_EQ(code, c.code) << way;
    const auto out = read_file(program.out).value_or("");
    EXPECT_FALSE(fs::exists(home / "run/velkorin/velkorin_app_instance.lock")) << way;
    if (c.code != 0) continue;  // a fatal signal can do no more than drop the lock
    EXPECT_NE(out.find("🔄 Termination requested - preparing graceful shutdown...\n"), std::string::npos) << out;
    EXPECT_NE(out.find("✅ Graceful shutdown completed\n"), std::string::npos) << out;
    EXPECT_NE(out.find("✅ Cleanup completed\n"), std::string::npos) << out;
    expect_orderly_end(home.path(), way);
  }
}

// The tray's Quit ends the program at once: the day's end and the files, no final sync.
TEST(Program, TheTraysQuitEndsItWithoutAFinalSync) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  testing::TempDir home;
  auto program = start(home.path(), "program");
  ASSERT_GT(program.pid, 0);
  ASSERT_TRUE(wait_for_text(program.out, "✅ App initialization completed", 30s)) << read_file(program.out).value_or("");
  ASSERT_TRUE(wait_for_text(program.out, "✅ System tray initialized successfully", 5s));
  bool clicked = false;
  for (int i = 0; i < 50 && !(clicked = click_tray_entry(program.pid, "Quit")); ++i) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(clicked) << "no tray menu with Quit on the session bus";
  const auto code = wait_exit(program.pid, 15s);
  if (!code) ::kill(program.pid, SIGKILL);
  EXPECT_EQ(code, 0);
  const auto out = read_file(program.out).value_or("");
  EXPECT_NE(out.find("📊 Ending logger session...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("✅ Cleanup completed\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Graceful shutdown"), std::string::npos) << out;
  EXPECT_EQ(out.find("performing final sync"), std::string::npos) << out;
  expect_orderly_end(home.path(), "the tray's Quit");
}

// The X server going away (the desktop session ended, or a Ctrl+C that reached
// its whole process group, the program's included) ends the program the way a
// close does, off the dead display.
TEST(Program, ALostDisplayEndsItLikeACloseRequest) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
  struct Case {
    const char* way;
    bool interrupted;  // SIGINT reaches the program as its display goes
  };
  for (const auto& c : {Case{"the display lost", false}, Case{"Ctrl+C to the display's process group", true}}) {
    testing::PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    testing::TempDir home;
    auto program = start(home.path(), "program", RuntimeDir::given, server.name());
    ASSERT_GT(program.pid, 0);
    ASSERT_TRUE(wait_for_text(program.out, "✅ App initialization completed", 30s))
        << c.way << read_file(program.out).value_or("") << read_file(program.err).value_or("");
    if (c.interrupted) ::kill(program.pid, SIGINT);
    server.stop();
    const auto code = wait_exit(program.pid, 20s);
    if (!code) ::kill(program.pid, SIGKILL);
    EXPECT_EQ(code, 0) << c.way;
    const auto out = read_file(program.out).value_or("");
    EXPECT_NE(out.find("✅ Graceful shutdown completed\n"), std::string::npos) << c.way << out;
    EXPECT_EQ(out.find("✅ Graceful shutdown completed\n"), out.rfind("✅ Graceful shutdown completed\n")) << out;
    EXPECT_NE(out.find("✅ Cleanup completed\n"), std::string::npos) << c.way << out;
    if (!c.interrupted) {
      EXPECT_NE(out.find("🔄 Display lost - preparing graceful shutdown...\n"), std::string::npos)
          << out << read_file(program.err).value_or("");
    }
    expect_orderly_end(home.path(), c.way);
  }
}

}  // namespace
}  // namespace velkorin
