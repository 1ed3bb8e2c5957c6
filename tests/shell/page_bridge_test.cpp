#include "shell/page_bridge.hpp"
#include "core/platform/files.hpp"
#include "shell/shell_plugins.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <set>

namespace velkorin {
namespace {

using nlohmann::json;
using testing::TempDir;

// A page-side view of the shell: sends messages as a window would and
// records the envelopes it gets back.
struct Harness {
  TempDir tmp;
  AccessControl acl = AccessControl::standard();
  std::vector<PageCall> dispatched;
  std::vector<std::tuple<std::string, std::string, std::string>> delivered;  // label, event, payload
  std::vector<std::pair<std::string, std::string>> shown, notified;
  EventHub events{
      [this](const std::string& l, const std::string& e, const std::string& p) { delivered.emplace_back(l, e, p); }};
  StoreFiles stores{tmp / "app-data"};
  PageBridge bridge{acl, [this](PageCall call) { dispatched.push_back(std::move(call)); }};

  Harness() {
    WindowOperations windows;
    windows.show = [this](const std::string& l) -> std::expected<void, std::string> {
      if (l != "main" && l != "countdown") return std::unexpected("no window " + l);
      shown.emplace_back("show", l);
      return {};
    };
    windows.hide = [this](const std::string& l) -> std::expected<void, std::string> {
      shown.emplace_back("hide", l);
      return {};
    };
    windows.set_focus = [this](const std::string& l) -> std::expected<void, std::string> {
      shown.emplace_back("focus", l);
      return {};
    };
    add_shell_plugins(bridge, events, stores, windows, [this](const std::string& t, const std::string& b) {
      notified.emplace_back(t, b);
      return std::expected<void, std::string>{};
    });
  }

  json send(const std::string& label, const json& message, bool local = true) {
    std::string envelope;
    bridge.handle(label, local, message.dump(), [&](std::string e) { envelope = std::move(e); });
    return envelope.empty() ? json() : json::parse(envelope);
  }
};

json refused(const std::string& key) { return {{"ok", false}, {"error", "Command " + key + " not allowed by ACL"}}; }
json ok(const json& value) { return {{"ok", true}, {"value", value}}; }

TEST(PageBridge, GrantedCommandsReachTheDispatcherWithTheSendingWindow) {
  Harness h;
  EXPECT_TRUE(h.send("countdown", {{"cmd", "save_task"}, {"args", {{"id", 5}}}}).is_null());  // answered later
  ASSERT_EQ(h.dispatched.size(), 1u);
  EXPECT_EQ(h.dispatched[0].window_label, "countdown");
  EXPECT_EQ(h.dispatched[0].command, "save_task");
  EXPECT_EQ(h.dispatched[0].args, (json{{"id", 5}}));

  // The dispatcher's reply (from any thread) becomes the envelope; an error
  // stays the plain text the page rejects with.
  std::string envelope;
  h.bridge.handle("main", true, R"({"cmd":"get_task"})", [&](std::string e) { envelope = std::move(e); });
  h.dispatched.back().reply(false, json("invalid args `name` for command `save_task`: missing").dump());
  EXPECT_EQ(json::parse(envelope),
            (json{{"ok", false}, {"error", "invalid args `name` for command `save_task`: missing"}}));
  EXPECT_EQ(h.dispatched.back().args, json::object());
}

TEST(PageBridge, RefusalsComeBeforeAnyHandlerAndNameTheKey) {
  Harness h;
  EXPECT_EQ(h.send("main", {{"cmd", "get_sync_stats"}}), refused("get_sync_stats"));
  EXPECT_EQ(h.send("main", {{"cmd", "restart_app"}}), refused("restart_app"));
  EXPECT_EQ(h.send("countdown", {{"cmd", "plugin:store|load"}, {"args", {{"path", "store.dat"}}}}),
            refused("plugin:store|load"));
  EXPECT_EQ(h.send("main", {{"cmd", "get_task"}}, /*local=*/false), refused("get_task"));
  EXPECT_TRUE(h.dispatched.empty());
  EXPECT_FALSE(std::filesystem::exists(h.tmp / "app-data"));

  // Granted but served by nobody.
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:window|is_visible"}}),
            (json{{"ok", false}, {"error", "Command plugin:window|is_visible not found"}}));
  EXPECT_EQ(h.send("main", {{"cmd", 7}}), (json{{"ok", false}, {"error", "malformed page call"}}));
}

TEST(PageBridge, DeeplyNestedCallsAreRefusedWithoutCrashing) {
  Harness h;
  const auto nested = [](const std::string& cmd, int depth) {
    return R"({"cmd":")" + cmd + R"(","args":{"v":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  for (const auto& cmd : {"save_task", "get_sync_stats", "plugin:store|set"}) {
    std::string envelope;
    h.bridge.handle("main", true, nested(cmd, 300000), [&](std::string e) { envelope = std::move(e); });
    EXPECT_EQ(json::parse(envelope), (json{{"ok", false}, {"error", "malformed page call"}})) << cmd;
  }
  EXPECT_TRUE(h.dispatched.empty());

  // Within the bound the call goes through whole.
  h.bridge.handle("main", true, nested("save_task", 100), [](std::string) {});
  ASSERT_EQ(h.dispatched.size(), 1u);
  EXPECT_EQ(h.dispatched[0].args["v"].dump().size(), 200u);
}

TEST(PageBridge, EventsReachEveryListeningWindow) {
  Harness h;
  const auto main_id = h.send("main", {{"cmd", "plugin:event|listen"}, {"args", {{"event", "tick"}}}})["value"];
  h.send("countdown", {{"cmd", "plugin:event|listen"}, {"args", {{"event", "tick"}}}});
  h.send("countdown", {{"cmd", "plugin:event|listen"}, {"args", {{"event", "other"}}}});

  EXPECT_EQ(h.send("countdown", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "tick"}, {"payload", {1, 2}}}}}),
            ok(nullptr));
  EXPECT_EQ(h.delivered, (decltype(h.delivered){{"main", "tick", "[1,2]"}, {"countdown", "tick", "[1,2]"}}));

  // The back end's emit goes the same way.
  h.delivered.clear();
  h.events.emit("other", "\"x\"");
  EXPECT_EQ(h.delivered, (decltype(h.delivered){{"countdown", "other", "\"x\""}}));

  // Removing a listener is the main window's right only.
  EXPECT_EQ(h.send("countdown", {{"cmd", "plugin:event|unlisten"}, {"args", {{"id", main_id}}}}),
            refused("plugin:event|unlisten"));
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:event|unlisten"}, {"args", {{"id", main_id}}}}), ok(true));
  h.delivered.clear();
  h.events.emit("tick", "null");
  EXPECT_EQ(h.delivered, (decltype(h.delivered){{"countdown", "tick", "null"}}));

  h.events.forget_window("countdown");
  h.delivered.clear();
  h.events.emit("tick", "null");
  EXPECT_TRUE(h.delivered.empty());
}

TEST(PageBridge, WindowOperationsDefaultToTheCallersWindow) {
  Harness h;
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:window|show"}, {"args", {{"label", "countdown"}}}}), ok(nullptr));
  EXPECT_EQ(h.send("countdown", {{"cmd", "plugin:window|set_focus"}}), ok(nullptr));
  EXPECT_EQ(h.send("countdown", {{"cmd", "plugin:window|hide"}}), ok(nullptr));
  EXPECT_EQ(h.shown, (decltype(h.shown){{"show", "countdown"}, {"focus", "countdown"}, {"hide", "countdown"}}));
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:window|show"}, {"args", {{"label", "nope"}}}}),
            (json{{"ok", false}, {"error", "no window nope"}}));
}

TEST(PageBridge, NotificationsAreGrantedAndShown) {
  Harness h;
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:notification|is_permission_granted"}}), ok(true));
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:notification|request_permission"}}), ok("granted"));
  EXPECT_EQ(h.send("main", {{"cmd", "plugin:notification|notify"}, {"args", {{"title", "T"}, {"body", "B"}}}}),
            ok(nullptr));
  EXPECT_EQ(h.notified, (decltype(h.notified){{"T", "B"}}));
}

TEST(StoreFile, KeepsValuesAcrossRestartsInAPrivateFile) {
  Harness h;
  const auto call = [&](const std::string& op, json args) {
    args["path"] = "store.dat";
    return h.send("main", {{"cmd", "plugin:store|" + op}, {"args", args}});
  };
  EXPECT_EQ(call("get", {{"key", "user"}}), (json{{"ok", false}, {"error", "store store.dat is not loaded"}}));
  EXPECT_EQ(call("load", json::object()), ok("store.dat"));
  EXPECT_EQ(call("set", {{"key", "user"}, {"value", {{"email", "a@b.example"}}}}), ok(nullptr));
  EXPECT_EQ(call("set", {{"key", "expiry"}, {"value", 5}}), ok(nullptr));
  EXPECT_EQ(call("delete", {{"key", "expiry"}}), ok(true));
  EXPECT_EQ(call("keys", json::object()), ok({"user"}));
  EXPECT_FALSE(std::filesystem::exists(h.tmp / "app-data/store.dat"));  // nothing written before save
  EXPECT_EQ(call("save", json::object()), ok(nullptr));

  struct stat st {};
  ASSERT_EQ(::stat((h.tmp / "app-data/store.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  StoreFiles again(h.tmp / "app-data");
  auto store = again.load("store.dat");
  ASSERT_TRUE(store);
  EXPECT_EQ((*store)->get("user"), (json{{"email", "a@b.example"}}));
  EXPECT_EQ((*store)->length(), 1u);
}

TEST(StoreFile, RefusesPathsOutsideTheFolderAndKeepsUnreadableFiles) {
  TempDir tmp;
  StoreFiles stores(tmp.path());
  for (auto bad : {"../store.dat", "/etc/passwd", "", ".."}) EXPECT_FALSE(stores.load(bad)) << bad;
  ASSERT_TRUE(write_file_atomic(tmp / "store.dat", "not json", 0600));
  auto loaded = stores.load("store.dat");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), (tmp / "store.dat").string() +
                                " cannot be read: parse error at line 1, column 2: syntax error while parsing "
                                "value - invalid literal; last read: 'no'");
  ASSERT_TRUE(write_file_atomic(tmp / "list.dat", "[1]", 0600));
  EXPECT_EQ(stores.load("list.dat").error(), (tmp / "list.dat").string() + " holds a JSON array, not an object");
  EXPECT_EQ(read_file(tmp / "store.dat"), "not json");
}

TEST(StoreFile, RefusesHostileFilesWithoutCrashingOrHanging) {
  TempDir tmp;
  ASSERT_TRUE(write_file_atomic(tmp / "target.dat", R"({"user":"theirs"})", 0600));
  ASSERT_TRUE(write_file_atomic(tmp / "deep.dat", std::string(300000, '[') + std::string(300000, ']'), 0600));
  // A whole, well-formed object: copying its value into the store recursed once per level.
  ASSERT_TRUE(write_file_atomic(tmp / "deep_object.dat",
                                R"({"k":)" + std::string(300000, '[') + std::string(300000, ']') + "}", 0600));
  std::filesystem::create_symlink(tmp / "target.dat", tmp / "link.dat");
  ASSERT_EQ(::mkfifo((tmp / "fifo.dat").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"deep.dat", "deep.dat cannot be read: its JSON is nested deeper than 128 levels"},
      {"deep_object.dat", "deep_object.dat cannot be read: its JSON is nested deeper than 128 levels"},
      {"link.dat", "refused: a symbolic link"},
      {"fifo.dat", "not a regular file"},
  };
  StoreFiles stores(tmp.path());
  for (const auto& [name, error] : cases) {
    // A blocking open of a FIFO waits for a writer: give it one if it is still
    // waiting, so a regression fails instead of hanging.
    auto loading = std::async(std::launch::async, [&, name = name] { return stores.load(name); });
    if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << name << " blocked the reader";
      ::close(::open((tmp / name).c_str(), O_WRONLY | O_NONBLOCK));
    }
    auto loaded = loading.get();
    ASSERT_FALSE(loaded) << name;
    EXPECT_NE(loaded.error().find(error), std::string::npos) << loaded.error();
  }
  EXPECT_EQ(read_file(tmp / "target.dat"), R"({"user":"theirs"})");
}

TEST(StoreFile, LoadingRemovesWhatKilledSavesLeftBehind) {
  TempDir tmp;
  const std::string own = "store.dat.tmp-" + std::to_string(::getpid());
  for (const auto& name : {std::string("store.dat"), std::string("store.dat.tmp-99999999"), own,
                           std::string("store.dat.tmp-x1"), std::string("other.dat.tmp-5")})
    ASSERT_TRUE(write_file_atomic(tmp / name, "{}", 0600));
  StoreFiles stores(tmp.path());
  ASSERT_TRUE(stores.load("store.dat"));
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{own, "store.dat.tmp-x1", "other.dat.tmp-5", "store.dat"}));
}

}  // namespace
}  // namespace velkorin
