// Throws random, broken and deeply nested text at three readers of outside
// input: the page bridge's entry (with the shell's own operations and the
// command dispatcher behind it), the .env reader and the page store reader.
// Bounded in runs and time so it runs with every test pass; a crash, a hang
// or a page call left unanswered is the failure.
//
//   velkorin-fuzz-hostile-input [runs per target] [seconds in all] [seed]
#include "core/app/dotenv.hpp"
#include "core/commands/command_registry.hpp"
#include "core/commands/core_commands.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/state/app_state.hpp"
#include "shell/access_control.hpp"
#include "shell/event_hub.hpp"
#include "shell/page_bridge.hpp"
#include "shell/page_commands.hpp"
#include "shell/shell_plugins.hpp"
#include "shell/store_file.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velkorin;

// A JSON string literal of `text` with its bytes left as they are (invalid
// UTF-8 and control characters included): only quotes and backslashes escaped.
std::string json_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Text that is JSON, nearly JSON or not JSON at all.
class Generator {
public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <class T>
  const T& pick(const std::vector<T>& list) {
    return list[below(list.size())];
  }

  std::string value(int depth) {
    switch (depth <= 0 ? below(6) : below(9)) {
      case 0: return "null";
      case 1: return one_in(2) ? "true" : "false";
      case 2: return pick(numbers_);
      case 3: return json_literal(text());
      case 4: return std::to_string(static_cast<std::int64_t>(rng_()));
      case 5: return fmt::format("{}", std::uniform_real_distribution<double>(-1e6, 1e6)(rng_));
      case 6:
      case 7: {
        std::string out = "{";
        for (std::size_t i = 0, n = below(5); i < n; ++i)
          out += fmt::format("{}{}:{}", i ? "," : "", json_literal(one_in(3) ? pick(keys_) : text()), value(depth - 1));
        return out + "}";
      }
      default: {
        std::string out = "[";
        for (std::size_t i = 0, n = below(5); i < n; ++i) out += (i ? "," : "") + value(depth - 1);
        return out + "]";
      }
    }
  }

  // Far past any nesting bound, closed or not.
  std::string deep() {
    const std::size_t levels = one_in(2) ? 300000 : 129 + below(400);
    const bool objects = one_in(2);
    std::string out;
    out.reserve(levels * 6);
    for (std::size_t i = 0; i < levels; ++i) out += objects ? R"({"a":)" : "[";
    out += "0";
    if (!one_in(4))
      for (std::size_t i = 0; i < levels; ++i) out += objects ? '}' : ']';
    return out;
  }

  std::string mutate(std::string text) {
    for (std::size_t i = 0, n = 1 + below(8); i < n && !text.empty(); ++i) {
      const std::size_t at = below(text.size());
      switch (below(3)) {
        case 0: text[at] = static_cast<char>(rng_()); break;
        case 1: text.erase(at, 1 + below(4)); break;
        default: text.insert(at, 1, pick(specials_)); break;
      }
    }
    return text;
  }

  std::string bytes() {
    std::string out(below(256), '\0');
    for (auto& c : out) c = static_cast<char>(rng_());
    return out;
  }

  std::string text() {
    std::string out;
    for (std::size_t i = 0, n = below(12); i < n; ++i) out += pick(pieces_);
    return out;
  }

private:
  std::mt19937_64 rng_;
  const std::vector<std::string> numbers_{
      "0", "-0", "1e308", "1e-400", "18446744073709551616", "-9223372036854775809", "0.00001", "3.5", "-1"};
  const std::vector<std::string> keys_{"cmd", "args", "path",    "key",          "value", "event", "payload",  "label",
                                       "id",  "name", "seconds", "breakSeconds", "user",  "email", "password", "title"};
  const std::vector<std::string> pieces_{"a", "Z",    " ",  "\"",        "\\",  "\n",      "=",    "#",      "'",
                                         "é", "\xff", "\0", "store.dat", "../", "export ", "${X}", "\u202e", "日本"};
  const std::vector<char> specials_{'"', '\\', '{', '}', '[', ']', ',', ':', '\0', '\n', '='};
};

// One page call as a window's page sends it: a real command key or not, with
// arguments of any shape; now and then broken, nested far too deep or noise.
std::string page_call(Generator& g, const std::vector<std::string>& keys) {
  const std::string cmd = g.one_in(10) ? g.text() : g.pick(keys);
  switch (g.below(10)) {
    case 0: return g.deep();
    case 1:
      return fmt::format(R"({{"cmd":{},"args":{{"path":"store.dat","key":"k","value":{}}}}})", json_literal(cmd),
                         g.deep());
    case 2: return g.bytes();
    case 3:
    case 4: return g.mutate(fmt::format(R"({{"cmd":{},"args":{}}})", json_literal(cmd), g.value(4)));
    default: return fmt::format(R"({{"cmd":{},"args":{}}})", json_literal(cmd), g.value(6));
  }
}

std::string file_text(Generator& g) {
  switch (g.below(6)) {
    case 0: return g.deep();
    case 1: return g.bytes();
    case 2: return g.mutate(g.value(6));
    case 3: {
      std::string lines;
      for (std::size_t i = 0, n = g.below(6); i < n; ++i)
        lines += fmt::format("{}{}={}\n", g.one_in(3) ? "export " : "", g.one_in(4) ? g.text() : "NAME_" + g.text(),
                             g.mutate(g.text() + "\"'"));
      return lines;
    }
    default: return g.value(6);
  }
}

// Plain writes: the atomic writer's flush to disk would make most of the run waiting.
bool put(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out << text);
}

struct Bridge {
  FakeClock clock;
  db::PoolSlot db;  // never opened: store commands fail as before start-up
  AppState state{clock, date::locate_zone("UTC"), db};
  FakeAppHandle app;
  commands::CommandRegistry registry;
  WorkerPool pool;
  commands::Dispatcher dispatcher{registry, state, app, pool};
  AccessControl access = AccessControl::standard();
  EventHub events{[](const std::string&, const std::string&, const std::string&) {}};
  StoreFiles stores;
  PageBridge bridge{access, page_command_sink(dispatcher)};

  explicit Bridge(const fs::path& store_folder) : stores(store_folder) {
    commands::attach_core_commands(registry);
    WindowOperations windows;
    windows.show = windows.hide =
        windows.set_focus = [](const std::string&) -> std::expected<void, std::string> { return {}; };
    add_shell_plugins(bridge, events, stores, windows,
                      [](const std::string&, const std::string&) { return std::expected<void, std::string>{}; });
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::atol(argv[1]) : 2000;
  const auto budget = std::chrono::seconds(argc > 2 ? std::atol(argv[2]) : 30);
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20260101;
  // The commands report on standard output; only this driver's own lines matter.
  const int report = ::dup(STDOUT_FILENO);
  if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDOUT_FILENO);
  const auto say = [&](const std::string& line) { (void)!::write(report, line.data(), line.size()); };

  char pattern[] = "/tmp/velkorin-fuzz-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  const auto start = std::chrono::steady_clock::now();
  const auto in_time = [&] { return std::chrono::steady_clock::now() - start < budget; };
  Generator g(seed);
  long done[3] = {0, 0, 0};

  std::atomic<long> answered{0};
  long sent = 0;
  {
    Bridge bridge(dir / "stores");
    std::vector<std::string> keys;
    for (const auto& [key, grants] : bridge.access.grants()) keys.push_back(key);
    for (auto extra : {"get_sync_stats", "restart_app", "plugin:store", "plugin:|", ""}) keys.emplace_back(extra);

    for (long i = 0; i < runs && in_time(); ++i) {
      const bool local = !g.one_in(10);
      const std::string label = g.one_in(8) ? g.text() : (g.one_in(2) ? "main" : "countdown");
      bridge.bridge.handle(label, local, page_call(g, keys), [&](std::string) { ++answered; });
      ++sent;
      ++done[0];
    }
    bridge.pool.shutdown();  // every queued command runs to its reply
  }

  const fs::path env_file = dir / ".env";
  for (long i = 0; i < runs && in_time(); ++i, ++done[1]) {
    if (!put(env_file, file_text(g))) return 2;
    FakeEnv env;
    (void)load_env_file(env_file, env);
  }

  const fs::path store_folder = dir / "store";
  for (long i = 0; i < runs && in_time(); ++i, ++done[2]) {
    fs::create_directories(store_folder);
    if (!put(store_folder / "store.dat", file_text(g))) return 2;
    StoreFiles stores(store_folder);
    auto store = stores.load("store.dat");
    if (!store) continue;
    (void)(*store)->entries();
    if (g.one_in(20) && (*store)->save()) (void)(*store)->reload();
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  say(fmt::format("page calls: {} ({} answered), .env files: {}, store files: {}, seed {}\n", done[0], answered.load(),
                  done[1], done[2], seed));
  if (answered.load() != sent) {
    say(fmt::format("❌ {} page calls were never answered\n", sent - answered.load()));
    return 1;
  }
  return 0;
}
