// The command layer's cost per call (decode, run, reply) against the same body
// called directly, for an inline command and for one handed to the pool.
#include "core/commands/core_commands.hpp"
#include "core/commands/dispatcher.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/runtime/worker_pool.hpp"
#include "core/state/app_state.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using namespace velkorin;
using namespace velkorin::commands;

struct Layer {
  db::PoolSlot db;
  AppState state{system_clock(), nullptr, db};
  FakeAppHandle app;
  CommandRegistry registry;
  WorkerPool pool{4};
  Dispatcher dispatcher{registry, state, app, pool};
  Layer() { attach_core_commands(registry); }
};

const nlohmann::json kArgs{{"id", 7}, {"name", "Project A"}};

// What save_project does, written out by hand: read the two keys, store, answer.
std::string bare_save_project(AppState& state, const nlohmann::json& args) {
  state.project_state.set(NamedItem{args.at("id").get<std::uint64_t>(), args.at("name").get<std::string>()});
  return nlohmann::json("Project saved successfully").dump();
}

void BM_BareBody(benchmark::State& run) {
  Layer layer;
  for (auto _ : run) benchmark::DoNotOptimize(bare_save_project(layer.state, kArgs));
}
BENCHMARK(BM_BareBody);

void BM_DispatchSync(benchmark::State& run) {
  Layer layer;
  std::string last;
  for (auto _ : run) {
    layer.dispatcher.invoke_dispatcher(
        {"save_project", kArgs, "main", ReplyChannel([&](Reply r) { last = std::move(r.json); })});
  }
  benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_DispatchSync);

// One round trip through a pool, waiting for the answer like the page does.
struct Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  void signal() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    cv.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return done; });
    done = false;
  }
};

void BM_BarePoolRoundTrip(benchmark::State& run) {
  Layer layer;
  Waiter waiter;
  for (auto _ : run) {
    layer.pool.post([&] {
      benchmark::DoNotOptimize(bare_save_project(layer.state, kArgs));
      waiter.signal();
    });
    waiter.wait();
  }
}
BENCHMARK(BM_BarePoolRoundTrip);

void BM_DispatchAsync(benchmark::State& run) {
  Layer layer;
  layer.registry.attach("debug_user_context", [](Call& call) {
    call.state().project_state.set(NamedItem{7, "Project A"});
    return ok_text("Project saved successfully");
  });
  Waiter waiter;
  for (auto _ : run) {
    layer.dispatcher.invoke_dispatcher(
        {"debug_user_context", kArgs, "main", ReplyChannel([&](Reply) { waiter.signal(); })});
    waiter.wait();
  }
}
BENCHMARK(BM_DispatchAsync);

}  // namespace
