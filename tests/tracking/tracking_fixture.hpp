#pragma once
// Tracking control and breaks on a real store in a temporary folder, virtual
// time, a fake desktop, capture workers and a sync pass that record what they
// are asked, and the command layer in front, as the program wires them.
#include "support/command_harness.hpp"
#include "support/logger_fixture.hpp"

#include "core/commands/core_commands.hpp"
#include "core/commands/tracking_commands.hpp"
#include "core/tracking/breaks.hpp"
#include "core/tracking/tracking_control.hpp"
#include "core/tracking/tracking_threads.hpp"

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace velkorin::testing {

// Capture workers that note when and how they were started and run until
// they are told to stop.
class FakeCaptureWorkers final : public CaptureWorkers {
public:
  struct Started {
    std::string worker;
    Settings settings;
    std::uint32_t session_number;
    Clock::SteadyTime at;
  };
  explicit FakeCaptureWorkers(Clock& clock) : clock_(clock) {}

  void screenshot_loop(AppHandle&, Settings settings, std::uint32_t n, std::stop_token stop) override {
    run("screenshot", std::move(settings), n, stop);
  }
  void recording_controller(AppHandle&, Settings settings, std::uint32_t n, std::stop_token stop) override {
    run("recording", std::move(settings), n, stop);
  }
  void stop_current_chunk() override { ++chunk_stops; }

  std::vector<Started> started() const {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::atomic<int> running{0};
  std::atomic<int> chunk_stops{0};

private:
  void run(std::string worker, Settings settings, std::uint32_t n, std::stop_token stop) {
    {
      std::lock_guard lock(mutex_);
      started_.push_back({std::move(worker), std::move(settings), n, clock_.steady_now()});
    }
    ++running;
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait(lock, stop, [] { return false; });
    --running;
  }

  Clock& clock_;
  mutable std::mutex mutex_;
  std::vector<Started> started_;
};

// Counts its passes; `pass` stands for what a real pass does to the store.
class FakeSyncRunner final : public SyncRunner {
public:
  std::expected<std::string, std::string> run_sync_now() override {
    if (pass) pass();
    ++calls;
    return "synced";
  }
  std::function<void()> pass;
  std::atomic<int> calls{0};
};

class TrackingTest : public LoggerTest {
protected:
  TrackingTest() {
    // As the program's start-up does: no session until tracking or a break starts one.
    EXPECT_TRUE(init_activity_logger(state));
    state.status_news.attach(parts.app);
    commands::attach_core_commands(registry);
    commands::attach_tracking_commands(registry, tracking, breaks);
  }
  // The capture threads end before the fakes they run on go away.
  void TearDown() override {
    state.is_tracking = false;
    state.shutdown_requested = true;
    join_tracking_threads(state, parts.clock, parts.clock.steady_now(), std::chrono::hours(1));
  }

  nlohmann::json value(std::string name, nlohmann::json args = nlohmann::json::object()) {
    return command_value(dispatcher, std::move(name), std::move(args));
  }
  // Makes `count` identical calls at the same moment; their replies.
  std::vector<nlohmann::json> at_once(int count, const std::string& name,
                                      const nlohmann::json& args = nlohmann::json::object()) {
    std::vector<nlohmann::json> replies(static_cast<std::size_t>(count));
    std::latch go(count);
    std::vector<std::jthread> callers;
    for (auto& reply : replies)
      callers.emplace_back([&] {
        go.arrive_and_wait();
        reply = value(name, args);
      });
    callers.clear();  // joins
    return replies;
  }
  std::vector<std::string> events_named(std::string_view name) const {
    std::vector<std::string> payloads;
    for (const auto& e : parts.app.events())
      if (e.name == name) payloads.push_back(e.payload_json);
    return payloads;
  }
  // Moves virtual time on in small steps until `ready` holds and only the
  // logger run is left sleeping (the start's own waits are over).
  bool advance_until(const std::function<bool()>& ready) {
    auto last = std::chrono::steady_clock::now();
    return eventually(
        [&] {
          if (ready() && parts.clock.sleepers() == 1) return true;
          if (std::chrono::steady_clock::now() - last > 2ms) {
            parts.clock.advance(10ms);
            last = std::chrono::steady_clock::now();
          }
          return false;
        },
        10s);
  }
  // Starts tracking through the command and waits until the run is up: past
  // its wait for the hooks and parked in its loop, so the first
  // interval runs from here.
  void start(std::size_t capture_workers = 0) {
    ASSERT_EQ(value("start_tracking_users_activity"), "Tracking initialization started");
    ASSERT_TRUE(advance_until([&] {
      return !events_named("tracking-status").empty() && !events_named("tracking-hooks-ready").empty() &&
             events_named("tracking-status").back().find("active") != std::string::npos &&
             logger.activity.hooks.hooks_active.load() && capture.running.load() == static_cast<int>(capture_workers);
    })) << "the tracking run did not come up";
  }

  FakeCaptureWorkers capture{parts.clock};
  FakeSyncRunner sync;
  WorkerPool pool;
  TrackingControl tracking{logger, pool, {.capture = &capture, .sync = &sync}};
  BreakControl breaks{parts.state, parts.device, &capture};
  commands::CommandRegistry registry;
  commands::Dispatcher dispatcher{registry, parts.state, parts.app, pool};
};

}  // namespace velkorin::testing
