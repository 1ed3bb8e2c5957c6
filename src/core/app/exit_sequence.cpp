#include "core/app/exit_sequence.hpp"

#include "core/app/panic.hpp"
#include "core/app/single_instance.hpp"
#include "core/base/log.hpp"
#include "core/tracking/tracking_threads.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velkorin {

namespace {

constexpr std::size_t index_of(ExitStep step) { return static_cast<std::size_t>(step); }

}  // namespace

ExitSequence::ExitSequence(AppState& state, Clock& clock, std::chrono::milliseconds limit)
    : state_(state), clock_(clock), limit_(limit) {}

void ExitSequence::install_panic_hook() {
  velkorin::install_panic_hook(
      {.take_exit_steps = [this] { take(WayOut::fault, kExitSteps.front(), kExitSteps.back(), "", ""); }});
}

void ExitSequence::set_lock_file(std::filesystem::path path) {
  set_panic_lock_file(path);
  std::lock_guard lock(mutex_);
  lock_file_ = std::move(path);
}

void ExitSequence::set_step(ExitStep step, std::function<void()> run) {
  std::lock_guard lock(mutex_);
  steps_[index_of(step)] = std::move(run);
}

std::vector<std::string> ExitSequence::steps_taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

bool ExitSequence::first_time(ExitStep step) {
  std::lock_guard lock(mutex_);
  const bool own = step == ExitStep::end_loops || step == ExitStep::join_threads ||
                   (step == ExitStep::remove_lock_file && !lock_file_.empty());
  if (!own && !steps_[index_of(step)]) return false;  // its piece is not there (yet)
  const std::string name(name_of(step));
  if (std::ranges::find(taken_, name) != taken_.end()) return false;
  taken_.push_back(name);
  return true;
}

void ExitSequence::run(ExitStep step) {
  std::function<void()> registered;
  std::filesystem::path lock_file;
  {
    std::lock_guard lock(mutex_);
    registered = steps_[index_of(step)];
    lock_file = lock_file_;
  }
  switch (step) {
    case ExitStep::end_loops:
      state_.shutdown_requested = true;
      state_.is_tracking = false;
      return;
    case ExitStep::join_threads:
      log::out("🧵 Waiting for threads to finish...\n");
      if (!join_tracking_threads(state_, clock_, clock_.steady_now()))
        log::err("⚠️ Timeout waiting for threads, forcing exit\n");
      return;
    case ExitStep::remove_lock_file: remove_lock_file(lock_file); return;
    case ExitStep::save_daily_totals: log::out("💾 Saving time tracking data...\n"); break;
    case ExitStep::end_logger_session: log::out("📊 Ending logger session...\n"); break;
    default: break;
  }
  registered();
}

void ExitSequence::take(WayOut way, ExitStep from, ExitStep to, std::string_view opening, std::string_view closing) {
  bool opened = false;
  for (const auto step : kExitSteps) {
    if (step < from || step > to || !takes(way, step) || !first_time(step)) continue;
    if (!opened && !opening.empty()) log::out("{}\n", opening);
    opened = true;
    run(step);
  }
  if (opened && !closing.empty()) log::out("{}\n", closing);
}

bool ExitSequence::start_closing(WayOut way) {
  {
    std::lock_guard lock(mutex_);
    if (closing_started_) {
      log::out("⚠️ Shutdown already in progress\n");
      return false;
    }
    closing_started_ = true;
    closing_deadline_ = clock_.steady_now() + limit_;
  }
  // On a thread of its own, so the limit holds however long a step blocks.
  std::thread([this, way] {
    std::optional<std::string> error;
    try {
      take(way, ExitStep::stop_auto_sync, ExitStep::end_logger_session, "🔄 Starting graceful shutdown sequence...",
           "✅ Graceful shutdown sequence completed");
    } catch (const std::exception& e) {
      error = e.what();
    }
    {
      std::lock_guard lock(mutex_);
      closing_done_ = true;
      closing_error_ = std::move(error);
    }
    closing_finished_.request_stop();
  }).detach();
  return true;
}

void ExitSequence::wait_closing() {
  Clock::SteadyTime deadline;
  {
    std::lock_guard lock(mutex_);
    deadline = closing_deadline_;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.steady_now());
  if (left.count() > 0) clock_.sleep_for(left, closing_finished_.get_token());  // wakes early at the part's end
  bool done = false;
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    done = closing_done_;
    error = closing_error_;
  }
  if (closing_reported_.exchange(true)) return;
  if (!done) log::err("⏰ Shutdown timeout - forcing exit\n");
  else if (!error) log::out("✅ Graceful shutdown completed\n");
  else log::err("❌ Shutdown error: {}\n", *error);
}

void ExitSequence::request_close(AppHandle& app) {
  if (!start_closing(WayOut::close)) return;
  std::thread([this, &app] {
    wait_closing();
    app.exit(0);
  }).detach();
}

void ExitSequence::display_lost() {
  std::optional<std::thread::id> first;
  {
    std::lock_guard lock(mutex_);
    first = display_lost_on_;
    if (!first) display_lost_on_ = std::this_thread::get_id();
  }
  if (first) {
    // The same thread touching the display again on the way out leaves the
    // end to its first call; another thread waits for the process to end.
    if (*first == std::this_thread::get_id()) return;
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  start_closing(WayOut::display_lost);
  wait_closing();
  finish(0);
}

void ExitSequence::quit() {
  take(WayOut::quit, kExitSteps.front(), kExitSteps.back(), "🧹 Performing cleanup on exit...",
       "✅ Cleanup completed");
}

void ExitSequence::finish(int code) {
  quit();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace velkorin
