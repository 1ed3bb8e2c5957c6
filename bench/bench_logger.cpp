// CPU time of an hour of tracking, on virtual time: the logger run's 3600
// one-second ticks, its hook thread counting 20 input events a second, and
// its 60 interval closes written to a store in a temporary folder. Against it,
// the same hour of an idle process: one thread that only wakes every second.
// The same driver moves time on in both, so the difference between the two is
// the logger's own cost; "core_share_pct" is CPU time over the simulated 3600 s.
//
// With DISPLAY set the closes ask the real X server for the window in front
// and the idle time; otherwise fakes answer.
#include "core/logger/activity_logger.hpp"
#include "core/logger/session_end.hpp"
#include "core/logger/sessions.hpp"
#include "core/platform/fake/fake_clock.hpp"
#include "core/platform/fake/fake_env.hpp"
#include "core/platform/fake/fake_foreground_window.hpp"
#include "core/platform/fake/fake_idle_probe.hpp"
#include "core/platform/fake/fake_input_hooks.hpp"
#include "core/platform/linux/x11_foreground_window.hpp"
#include "core/platform/linux/x11_idle_probe.hpp"
#include "core/runtime/fake_app_handle.hpp"
#include "core/store/schema.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace velkorin;
using namespace std::chrono_literals;

constexpr int kTicksPerHour = 3600;

double process_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Waits until the thread sleeping on `clock` has gone round and parked again.
void wait_parked(const FakeClock& clock, std::uint64_t sleeps_before) {
  while (clock.sleeps_begun() <= sleeps_before || clock.sleepers() != 1) std::this_thread::sleep_for(200us);
}

// One second of virtual time, once the sleeper has parked again.
void next_second(FakeClock& clock) {
  const auto before = clock.sleeps_begun();
  clock.advance(1s);
  wait_parked(clock, before);
}

void report(benchmark::State& state, double cpu_seconds_per_hour) {
  state.counters["cpu_ms_per_simulated_hour"] = cpu_seconds_per_hour * 1e3;
  state.counters["core_share_pct"] = cpu_seconds_per_hour / kTicksPerHour * 100.0;
}

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velkorin-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// A logger on a fresh store, its desktop probes real when a display is there.
struct TrackedDesktop {
  TrackedDesktop() {
    auto pool = db::open_pool(folder.path() / "velkorin.db");
    if (!pool || !db::run_schema_migrations(**pool) || !slot.publish(*pool))
      throw std::runtime_error("the store did not open");
    fake_windows.set_window(1, {"main.cpp - project", 100});
    fake_windows.set_executable(100, "/usr/bin/code");
    fake_windows.set_active(1);
    if (std::getenv("DISPLAY") != nullptr) {
      x11_windows = std::make_unique<X11ForegroundWindow>();
      x11_idle = std::make_unique<X11IdleProbe>();
    }
    logger = std::make_unique<ActivityLogger>(
        state,
        LoggerDesktop{input, x11_windows ? static_cast<ForegroundWindow&>(*x11_windows) : fake_windows,
                      x11_idle ? static_cast<IdleProbe&>(*x11_idle) : fake_idle},
        device, env, folders);
  }

  // What a tracking start does, up to the run's first one-second sleep.
  void start_tracking() {
    const auto number = state.tracking_session_counter.fetch_add(1);
    state.is_tracking = true;
    (void)start_new_session(*logger, std::nullopt);
    logger->start_activity_thread(app, number);
    while (!(logger->activity.hooks.hooks_active.load() && input.running())) std::this_thread::sleep_for(1ms);
    while (clock.sleepers() != 1 || app.events().size() < 2) {
      if (clock.sleepers() == 1) clock.advance(10ms);  // the run's wait for its hooks
      std::this_thread::sleep_for(200us);
    }
  }

  void stop_tracking() {
    state.is_tracking = false;
    clock.advance(1s);
    while (logger->live_runs() != 0) std::this_thread::sleep_for(1ms);
  }

  TempFolder folder;
  db::PoolSlot slot;
  FakeClock clock;
  AppState state{clock, date::locate_zone("UTC"), slot};
  FakeEnv env{{"COMPUTERNAME", "bench"}};
  Folders folders = Folders::rooted_at(folder.path());
  DeviceIdentity device{folders};
  FakeAppHandle app;
  FakeInputHooks input;
  FakeForegroundWindow fake_windows;
  FakeIdleProbe fake_idle;
  std::unique_ptr<X11ForegroundWindow> x11_windows;
  std::unique_ptr<X11IdleProbe> x11_idle;
  std::unique_ptr<ActivityLogger> logger;
};

void BM_LoggerSimulatedHour(benchmark::State& state) {
  std::vector<InputEvent> second;  // 15 moves, 4 key presses and a click
  for (int i = 0; i < 15; ++i) second.push_back({InputEvent::Kind::Motion});
  for (int i = 0; i < 4; ++i) second.push_back({InputEvent::Kind::KeyDown});
  second.push_back({InputEvent::Kind::ButtonDown, InputEvent::kLeft});
  double cpu = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TrackedDesktop desktop;
    desktop.start_tracking();
    state.ResumeTiming();
    const double before = process_cpu_seconds();
    for (int tick = 0; tick < kTicksPerHour; ++tick) {
      desktop.input.emit(second);
      next_second(desktop.clock);
    }
    cpu += process_cpu_seconds() - before;
    state.PauseTiming();
    rows = desktop.state.logger.recent_intervals.snapshot().size();
    desktop.stop_tracking();
    state.ResumeTiming();
  }
  report(state, cpu / static_cast<double>(state.iterations()));
  state.counters["closes"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoggerSimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_IdleProcessSimulatedHour(benchmark::State& state) {
  double cpu = 0;
  for (auto _ : state) {
    FakeClock clock;
    std::jthread idle([&clock] {
      for (int tick = 0; tick <= kTicksPerHour; ++tick) clock.sleep_for(1s);
    });
    wait_parked(clock, 0);
    const double before = process_cpu_seconds();
    for (int tick = 0; tick < kTicksPerHour; ++tick) next_second(clock);
    cpu += process_cpu_seconds() - before;
    clock.advance(1s);
  }
  report(state, cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_IdleProcessSimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
