// The hook path per counted input event against a bare atomic increment (the
// floor any counter pays), and the classification run once per interval.
#include "core/activity/classification.hpp"
#include "core/activity/input_hook_state.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using velkorin::InputEvent;

// Hands the hook thread's sink to the benchmark and parks until stopped, so
// the benchmark calls exactly what a real listener calls for each event.
class CapturingHooks final : public velkorin::InputHooks {
public:
  std::expected<void, std::string> install() override { return {}; }
  void run(velkorin::InputEventSink& sink, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    sink_ = &sink;
    changed_.notify_all();
    changed_.wait(lock, stop, [] { return false; });
    sink_ = nullptr;
  }
  void uninstall() override {}

  velkorin::InputEventSink* wait_for_sink() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sink_ != nullptr; });
    return sink_;
  }

private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  velkorin::InputEventSink* sink_ = nullptr;
};

void BM_RawAtomicIncrement(benchmark::State& state) {
  std::atomic<std::uint64_t> counter{0};
  for (auto _ : state) counter.fetch_add(1, std::memory_order_relaxed);
  benchmark::DoNotOptimize(counter.load());
}
BENCHMARK(BM_RawAtomicIncrement);

void BM_HookPathPerEvent(benchmark::State& state) {
  CapturingHooks backend;
  velkorin::InputHookState hooks(backend);
  auto counters = std::make_shared<velkorin::ActivityCounters>();
  hooks.start_input_hooks(counters);
  velkorin::InputEventSink* sink = backend.wait_for_sink();
  const InputEvent move{InputEvent::Kind::Motion};
  for (auto _ : state) sink->on_input(move);
  benchmark::DoNotOptimize(counters->peek());
  hooks.stop_input_hooks();
}
BENCHMARK(BM_HookPathPerEvent);

void BM_ClassifyActivity(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(velkorin::classify_activity("firefox-esr", "Pull requests · project - Mozilla Firefox"));
}
BENCHMARK(BM_ClassifyActivity);

// No rule matches: every keyword list is scanned.
void BM_ClassifyActivityNoMatch(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(velkorin::classify_activity("xclock", "Ein langer Fenstertitel ohne Treffer — Übersicht"));
}
BENCHMARK(BM_ClassifyActivityNoMatch);

}  // namespace
