// The real windows under an X display (tools/desktop-session): the test page
// loads, its calls cross WebKit to the dispatcher and back, events reach the
// pages, and the access rules hold inside a real web view.
#include "core/app/startup.hpp"
#include "core/commands/command_registry.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/commands/selection_commands.hpp"
#include "core/commands/status_commands.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/state/app_state.hpp"
#include "core/store/sqlite.hpp"
#include "shell/desktop_shell.hpp"
#include "shell/page_commands.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
// After GoogleTest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>

#include "pump.hpp"

namespace velkorin {
const EmbeddedAssets& embedded_test_page();
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Runs `body` as an async function in the page and returns what its promise
// settles with: {"ok": value} or {"error": reason}.
json run_in_page(WebKitWebView* view, const std::string& body) {
  struct Result {
    bool done = false;
    json value;
  } result;
  const std::string wrapped = "try { return JSON.stringify({ok: await (async () => {" + body +
                              "})() ?? null}); } catch (e) { return JSON.stringify({error: e instanceof Error ? "
                              "'Error: ' + e.message : e}); }";
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<Result*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          r->value = json::parse(text, nullptr, false);
          g_free(text);
          g_object_unref(value);
        } else {
          r->value = {{"script-error", error ? error->message : "?"}};
          if (error) g_error_free(error);
        }
        r->done = true;
      },
      &result);
  EXPECT_TRUE(pump_until([&] { return result.done; })) << body;
  return result.value;
}

// A program of its own on the display (its own X connection) dragging one
// file over a point of `target` and dropping it there, as a file manager
// would. Speaks the source side of XDND; reports whether the drop was accepted.
class FileDragSource {
public:
  FileDragSource() : display_(XOpenDisplay(nullptr)) {}
  ~FileDragSource() {
    if (display_) XCloseDisplay(display_);
  }

  // Runs on a thread of its own while the test pumps the toolkit's loop.
  bool drag_onto(::Window target, int root_x, int root_y) {
    if (!display_) return false;
    const ::Window root = DefaultRootWindow(display_);
    source_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, source_, PropertyChangeMask);
    XSetSelectionOwner(display_, atom("XdndSelection"), source_, CurrentTime);
    send(target, "XdndEnter", {static_cast<long>(source_), 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0});
    send(target, "XdndPosition",
         {static_cast<long>(source_), 0, (root_x << 16) | root_y, CurrentTime,
          static_cast<long>(atom("XdndActionCopy"))});
    const auto status = wait_for("XdndStatus");
    if (!status || (status->data.l[1] & 1) == 0) {
      send(target, "XdndLeave", {static_cast<long>(source_), 0, 0, 0, 0});
      XFlush(display_);
      return false;
    }
    send(target, "XdndDrop", {static_cast<long>(source_), 0, CurrentTime, 0, 0});
    return wait_for("XdndFinished").has_value();
  }

private:
  Atom atom(const char* name) { return XInternAtom(display_, name, False); }

  void send(::Window target, const char* type, std::array<long, 5> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    std::copy(data.begin(), data.end(), e.xclient.data.l);
    XSendEvent(display_, target, False, NoEventMask, &e);
    XFlush(display_);
  }

  // Waits for one message to the source, answering requests for the file list meanwhile.
  std::optional<XClientMessageEvent> wait_for(const char* type) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == ClientMessage && e.xclient.message_type == atom(type)) return e.xclient;
        if (e.type == SelectionRequest) answer(e.xselectionrequest);
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }

  void answer(const XSelectionRequestEvent& request) {
    const std::string uris = "file:///etc/hostname\r\n";
    XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

  Display* display_;
  ::Window source_ = 0;
};

// The window manager hints of a shown window: whether it may be minimised.
bool may_be_minimised(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, GDK_WINDOW_XID(gdk), XInternAtom(display, "_MOTIF_WM_HINTS", False), 0, 5, False,
                     AnyPropertyType, &type, &format, &count, &after, &data);
  bool allowed = true;
  if (data && count >= 2) {
    const auto* hints = reinterpret_cast<const unsigned long*>(data);
    constexpr unsigned long kFunctionsGiven = 1, kAll = 1, kMinimize = 8;
    // With "all" set, the other bits name what is taken away.
    if (hints[0] & kFunctionsGiven)
      allowed = (hints[1] & kAll) ? (hints[1] & kMinimize) == 0 : (hints[1] & kMinimize) != 0;
  }
  if (data) XFree(data);
  return allowed;
}

// The value a storage file of the engine's holds under `key`, as stored
// (UTF-16), once it is committed there; nothing while it is not, or while the
// engine holds the file.
std::optional<std::string> stored_item(const std::filesystem::path& file, const std::string& key) {
  auto db = sqlite::Connection::open(file, SQLITE_OPEN_READONLY);
  if (!db) return std::nullopt;
  auto read = db->prepare("SELECT CAST(value AS TEXT) FROM ItemTable WHERE key = ?");
  if (!read || !read->bind(1, key).step().value_or(false)) return std::nullopt;
  auto value = read->get_text(0);
  if (!value) return std::nullopt;
  return std::move(*value);
}

class WindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { display_ = gtk_init_check(nullptr, nullptr); }

  void SetUp() override {
    if (!display_) GTEST_SKIP() << "no X display (run under tools/desktop-session)";
    folders_ = Folders::rooted_at(tmp_.path());
    context_ = generate_app_context({.service_url = "https://api.velkorin.example", .development = false});
    shell_ = std::make_unique<DesktopShell>(context_, embedded_test_page(), folders_, false);
    commands::attach_selection_commands(registry_);
    commands::attach_status_commands(registry_);
    dispatcher_ = std::make_unique<commands::Dispatcher>(registry_, state_, *shell_, pool_);
    ShellHooks hooks;
    hooks.commands = page_command_sink(*dispatcher_);
    shell_->setup(std::move(hooks));
    ASSERT_TRUE(ready("main"));
  }

  // Whether the window has a page that loaded and ran its script.
  bool ready(std::string_view label) {
    if (!pump_until([&] { return view(label) != nullptr; })) return false;
    if (!pump_until([&] { return !webkit_web_view_is_loading(view(label)); })) return false;
    return pump_until([&] {
      return run_in_page(view(label), "return document.getElementById('status').textContent;")["ok"] ==
             "ready:" + std::string(label);
    });
  }

  // The countdown's page made ahead of showing, as the idle watch does.
  WebKitWebView* prepared_countdown() {
    EXPECT_TRUE(shell_->prepare_window("countdown"));
    EXPECT_TRUE(ready("countdown"));
    return view("countdown");
  }

  void TearDown() override {
    dispatcher_.reset();
    pool_.shutdown();
    shell_.reset();
  }

  WebKitWebView* view(std::string_view label) { return shell_->find(label)->view(); }

  static inline bool display_ = false;
  testing::TempDir tmp_;
  Folders folders_;
  AppContext context_;
  FakeClock clock_;
  db::PoolSlot db_;
  AppState state_{clock_, date::locate_zone("UTC"), db_};
  WorkerPool pool_;
  commands::CommandRegistry registry_;
  std::unique_ptr<DesktopShell> shell_;
  std::unique_ptr<commands::Dispatcher> dispatcher_;
};

TEST_F(WindowTest, MainIsShownAndCountdownHiddenAtStart) {
  EXPECT_TRUE(shell_->find("main")->visible());
  EXPECT_FALSE(shell_->find("countdown")->visible());
  EXPECT_EQ(view("countdown"), nullptr) << "the countdown waits without its page";
  EXPECT_EQ(run_in_page(view("main"), "return window.__VELKORIN__.window.label;")["ok"], "main");
  // The page learns the service it calls from the program, not from its build.
  EXPECT_EQ(run_in_page(prepared_countdown(), "return window.__VELKORIN__.apiBase;")["ok"],
            "https://api.velkorin.example/api/v1");
}

TEST_F(WindowTest, PageCallsReachTheDispatcherAndRejectWithPlainText) {
  auto* main = view("main");
  EXPECT_EQ(run_in_page(main, "return await window.__VELKORIN__.invoke('is_logged_in');"), (json{{"ok", false}}));
  EXPECT_EQ(run_in_page(main,
                        "await window.__VELKORIN__.invoke('save_project', {id: 7, name: 'Alpha'});"
                        "return await window.__VELKORIN__.invoke('get_project');"),
            (json{{"ok", {{"id", 7}, {"name", "Alpha"}}}}));
  struct Case {
    std::string call, error;
  };
  const Case refusals[] = {
      {"invoke('get_sync_stats')", "Command get_sync_stats not allowed by ACL"},
      {"invoke('restart_app')", "Command restart_app not allowed by ACL"},
      {"invoke('open_countdown_window')", "Command open_countdown_window not allowed by ACL"},
      {"invoke('save_task', {id: 5})",
       "invalid args `name` for command `save_task`: command save_task missing required key name"},
  };
  for (const auto& c : refusals)
    EXPECT_EQ(run_in_page(main, "return await window.__VELKORIN__." + c.call + ";"), (json{{"error", c.error}}))
        << c.call;
}

TEST_F(WindowTest, StartUpEventsReachThePage) {
  FakeClock clock({}, true);
  FakeEnv env;
  StartupSteps steps;
  steps.init_db = [] { return std::expected<void, std::string>{}; };
  ::testing::internal::CaptureStdout();
  std::jthread startup([&] { run_deferred_startup(*shell_, steps, clock, env); });
  startup.join();
  ::testing::internal::GetCapturedStdout();
  const auto expected = json::array({{{"event", "db-ready"}, {"payload", true}},
                                     {{"event", "app-init-phase"}, {"payload", "phase1-complete"}},
                                     {{"event", "app-init-phase"}, {"payload", "phase2-complete"}},
                                     {{"event", "app-init-phase"}, {"payload", "phase3-complete"}},
                                     {{"event", "app-initialized"}, {"payload", true}}});
  EXPECT_TRUE(pump_until([&] { return run_in_page(view("main"), "return window.received;")["ok"] == expected; }))
      << run_in_page(view("main"), "return window.received;");
}

TEST_F(WindowTest, BackEndEventsReachEveryListeningWindow) {
  prepared_countdown();
  ASSERT_TRUE(shell_->emit("test-event", R"({"n":1})"));
  for (auto label : {"main", "countdown"}) {
    EXPECT_TRUE(pump_until([&] {
      return run_in_page(view(label), "return window.received;")["ok"] ==
             json::array({{{"event", "test-event"}, {"payload", {{"n", 1}}}}});
    })) << label;
  }
}

TEST_F(WindowTest, TheCountdownCanBeShownFocusedAndHiddenByPages) {
  EXPECT_EQ(run_in_page(view("main"), "await window.__VELKORIN__.window.show('countdown');"), (json{{"ok", nullptr}}));
  ASSERT_TRUE(ready("countdown"));
  EXPECT_EQ(run_in_page(view("countdown"), "await window.__VELKORIN__.window.setFocus();"), (json{{"ok", nullptr}}));
  ASSERT_TRUE(pump_until([&] { return shell_->find("countdown")->visible(); }));
  auto* countdown = shell_->find("countdown")->window();
  EXPECT_TRUE(pump_until([&] { return gtk_window_is_active(countdown); }, 5s));
  EXPECT_FALSE(gtk_window_get_decorated(countdown));
  EXPECT_FALSE(gtk_window_get_resizable(countdown));

  // The page's own hide is its last call: the page goes with it, unanswered.
  webkit_web_view_evaluate_javascript(view("countdown"), "window.__VELKORIN__.window.hide();", -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  EXPECT_TRUE(pump_until([&] { return !shell_->find("countdown")->visible() && !view("countdown"); }));

  // Closing the countdown only hides it, and its page goes until the next countdown.
  run_in_page(view("main"), "await window.__VELKORIN__.window.show('countdown');");
  ASSERT_TRUE(ready("countdown"));
  ASSERT_TRUE(pump_until([&] { return shell_->find("countdown")->visible(); }));
  webkit_web_view_evaluate_javascript(view("countdown"), "window.close();", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  EXPECT_TRUE(pump_until([&] { return !shell_->find("countdown")->visible() && !view("countdown"); }));
  EXPECT_EQ(run_in_page(view("main"), "return window.__VELKORIN__.window.label;"), (json{{"ok", "main"}}));
}

TEST_F(WindowTest, TheCountdownsPageIsMadeAheadShownAtOnceAndReleasedOnlyWhileHidden) {
  auto* main = view("main");
  // Made ahead by the idle watch, the page waits with its window hidden.
  EXPECT_EQ(run_in_page(main, "await window.__VELKORIN__.window.prepare('countdown');"), (json{{"ok", nullptr}}));
  ASSERT_TRUE(ready("countdown"));
  EXPECT_FALSE(shell_->find("countdown")->visible());
  run_in_page(view("countdown"), "window.madeAhead = true; return null;");

  // When the countdown fires, the page made ahead shows, and reads the request the main window left.
  EXPECT_EQ(run_in_page(main,
                        "localStorage.setItem('countdown-secs', '60');"
                        "await window.__VELKORIN__.window.show('countdown');"),
            (json{{"ok", nullptr}}));
  ASSERT_TRUE(pump_until([&] { return shell_->find("countdown")->visible(); }));
  EXPECT_EQ(run_in_page(view("countdown"), "return [window.madeAhead, localStorage.getItem('countdown-secs')];"),
            (json{{"ok", {true, "60"}}}));

  // Input came back while it shows: a shown countdown keeps its page. The
  // release is carried out before its answer reaches the page.
  EXPECT_EQ(run_in_page(main, "await window.__VELKORIN__.window.release('countdown');"), (json{{"ok", nullptr}}));
  ASSERT_NE(view("countdown"), nullptr);
  EXPECT_EQ(run_in_page(view("countdown"), "return window.madeAhead;"), (json{{"ok", true}}));

  // The countdown ended: hidden, and its page gone.
  ASSERT_TRUE(shell_->hide_window("countdown"));
  EXPECT_TRUE(pump_until([&] { return !shell_->find("countdown")->visible() && !view("countdown"); }));

  // Made ahead, then idleness ended well before the time-out: released.
  prepared_countdown();
  EXPECT_EQ(run_in_page(main, "await window.__VELKORIN__.window.release('countdown');"), (json{{"ok", nullptr}}));
  EXPECT_EQ(view("countdown"), nullptr);

  // Fired with no page made ahead (a short time-out, a clock that jumped):
  // the page is made at once and still finds the request.
  run_in_page(main, "localStorage.setItem('countdown-secs', '45'); return null;");
  ASSERT_TRUE(shell_->show_window("countdown"));
  ASSERT_TRUE(ready("countdown"));
  EXPECT_TRUE(shell_->find("countdown")->visible());
  EXPECT_EQ(run_in_page(view("countdown"), "return localStorage.getItem('countdown-secs');"), (json{{"ok", "45"}}));
  // Shown while its page loads, the countdown is see-through from the page's
  // first paint, whatever background the page sets before it is ready.
  for (auto [label, seen] : {std::pair{"countdown", "rgba(0, 0, 0, 0)"}, std::pair{"main", "rgb(255, 255, 255)"}})
    EXPECT_EQ(run_in_page(view(label),
                          "document.body.style.background = 'white';"
                          "return getComputedStyle(document.body).backgroundColor;"),
              (json{{"ok", seen}}))
        << label;

  // Only a window that waits hidden gives its page up.
  struct Case {
    std::string call;
    json answer;
  };
  const Case refusals[] = {
      {"window.release('main')", {{"error", "window main keeps its page"}}},
      {"window.release('popup')", {{"error", "window not found: popup"}}},
      {"window.prepare('popup')", {{"error", "window not found: popup"}}},
  };
  for (const auto& c : refusals)
    EXPECT_EQ(run_in_page(main, "return await window.__VELKORIN__." + c.call + ";"), c.answer) << c.call;
  EXPECT_EQ(run_in_page(view("countdown"), "return await window.__VELKORIN__.window.prepare('countdown');"),
            (json{{"error", "Command plugin:window|prepare not allowed by ACL"}}));
  EXPECT_EQ(run_in_page(main, "return window.__VELKORIN__.window.label;"), (json{{"ok", "main"}}));
}

TEST_F(WindowTest, OnlyTheMainWindowMayBeMinimised) {
  ASSERT_TRUE(shell_->show_window("countdown"));
  ASSERT_TRUE(pump_until([&] { return shell_->find("countdown")->visible(); }));
  EXPECT_FALSE(may_be_minimised(shell_->find("countdown")->window()));
  EXPECT_TRUE(may_be_minimised(shell_->find("main")->window()));
}

TEST_F(WindowTest, FilesDroppedFromOtherProgramsReachOnlyTheCountdownsPage) {
  ASSERT_TRUE(shell_->show_window("countdown"));
  for (auto label : {"main", "countdown"}) {
    ASSERT_TRUE(pump_until([&] { return shell_->find(label)->visible(); })) << label;
    ASSERT_TRUE(ready(label)) << label;
    run_in_page(view(label),
                "window.drops = [];"
                "for (const type of ['dragenter', 'drop'])"
                "  document.addEventListener(type, (e) => { e.preventDefault(); window.drops.push(type); });"
                "return null;");
  }
  for (auto [label, taken_by_page] : {std::pair{"countdown", true}, std::pair{"main", false}}) {
    GtkWidget* widget = GTK_WIDGET(view(label));
    GdkWindow* toplevel = gtk_widget_get_window(GTK_WIDGET(shell_->find(label)->window()));
    // The window manager resizes a window once it is shown, and the page
    // learns its new size a little later; a drop is hit-tested in the page.
    ASSERT_TRUE(pump_until([&] {
      const json size = {gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
      return run_in_page(view(label), "return [window.innerWidth, window.innerHeight];")["ok"] == size;
    })) << label;
    int x = 0, y = 0;
    gdk_window_get_origin(toplevel, &x, &y);
    x += gtk_widget_get_allocated_width(widget) / 2;
    y += gtk_widget_get_allocated_height(widget) / 2;
    FileDragSource source;
    auto dropped = std::async(std::launch::async, [&] { return source.drag_onto(GDK_WINDOW_XID(toplevel), x, y); });
    ASSERT_TRUE(pump_until([&] { return dropped.wait_for(0s) == std::future_status::ready; })) << label;
    EXPECT_EQ(dropped.get(), taken_by_page) << label;
    const auto seen = run_in_page(view(label), "return window.drops;")["ok"];
    if (taken_by_page) EXPECT_EQ(seen, json::array({"dragenter", "drop"})) << label;
    else EXPECT_EQ(seen, json::array()) << label;
  }
}

TEST_F(WindowTest, StoreFileIsForTheMainWindowOnly) {
  EXPECT_EQ(run_in_page(prepared_countdown(), "await window.__VELKORIN__.store.load('store.dat');"),
            (json{{"error", "Command plugin:store|load not allowed by ACL"}}));
  EXPECT_EQ(run_in_page(view("main"),
                        "const s = await window.__VELKORIN__.store.load('store.dat');"
                        "await s.set('expiry', 123); await s.save(); return await s.get('expiry');"),
            (json{{"ok", 123}}));
  struct stat st {};
  ASSERT_EQ(::stat((folders_.app_data() / "store.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(WindowTest, LocalStorageIsSharedByBothWindowsAndSurvivesARestart) {
  run_in_page(view("main"), "localStorage.setItem('authData', 'kept'); return null;");
  EXPECT_EQ(run_in_page(prepared_countdown(), "return localStorage.getItem('authData');"), (json{{"ok", "kept"}}));

  dispatcher_.reset();
  shell_.reset();
  // On disk under our own folder, not only in the engine's memory. The
  // engine's storage process writes it a moment after the page, and a new
  // view started before that reads the storage without it.
  const auto stored = folders_.app_data() / "webview/data/localstorage/velkorin_localhost_0.localstorage";
  const std::string kept_utf16{"k\0e\0p\0t\0", 8};
  EXPECT_TRUE(pump_until([&] { return stored_item(stored, "authData") == kept_utf16; }));
  shell_ = std::make_unique<DesktopShell>(context_, embedded_test_page(), folders_, false);
  shell_->setup({});
  auto* main = view("main");
  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(main); }));
  EXPECT_TRUE(pump_until([&] {
    return run_in_page(main, "return localStorage.getItem('authData');") == json{{"ok", "kept"}};
  }));
}

TEST_F(WindowTest, PolicyAndNavigationRulesHoldInThePage) {
  auto* main = view("main");
  // The page's hashed inline script ran; one added later without a hash did not.
  EXPECT_EQ(run_in_page(main, "return [window.inlineHashedRan === true, window.unhashedRan === undefined];"),
            (json{{"ok", {true, true}}}));
  run_in_page(main, "location.href = 'https://example.com/elsewhere'; return null;");
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(main)), "velkorin://localhost/index.html");
  EXPECT_EQ(run_in_page(main, "return window.open('velkorin://localhost/index.html') === null;"), (json{{"ok", true}}));
}

}  // namespace
}  // namespace velkorin
