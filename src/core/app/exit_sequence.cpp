#include "core/app/exit_sequence.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velkorin {

ExitSequence::ExitSequence(AppState& state, Clock& clock) : state_(state), clock_(clock) {}

void ExitSequence::install_panic_hook() {
  velkorin::install_panic_hook({.state = &state_,
                                .end_logger_session = [this] { end_logger_session(); },
                                .save_daily_totals = [this] { save_daily_totals_on_cleanup(); }});
}

void ExitSequence::set_lock_file(std::filesystem::path path) {
  set_panic_lock_file(path);
  std::lock_guard lock(mutex_);
  lock_file_ = std::move(path);
}

void ExitSequence::set_save_daily_totals(std::function<std::expected<void, std::string>()> on_close,
                                         std::function<void()> on_cleanup) {
  std::lock_guard lock(mutex_);
  save_ = std::move(on_close);
  save_on_cleanup_ = std::move(on_cleanup);
}

void ExitSequence::set_end_logger_session(std::function<void()> end) {
  std::lock_guard lock(mutex_);
  end_logger_ = std::move(end);
}

void ExitSequence::set_stop_recording(std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  stop_recording_ = std::move(stop);
}

void ExitSequence::set_graceful(GracefulPart graceful) {
  std::lock_guard lock(mutex_);
  graceful_ = std::move(graceful);
}

void ExitSequence::set_last_writes(std::function<void()> writes) {
  std::lock_guard lock(mutex_);
  last_writes_ = std::move(writes);
}

bool ExitSequence::first_time(const std::string& name) {
  std::lock_guard lock(mutex_);
  if (std::ranges::find(taken_, name) != taken_.end()) return false;
  taken_.push_back(name);
  return true;
}

std::vector<std::string> ExitSequence::steps_taken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

std::expected<void, std::string> ExitSequence::save_daily_totals() {
  const auto save = registered(save_);
  if (!save || !first_time("save daily totals")) return {};
  return save();
}

void ExitSequence::save_daily_totals_on_cleanup() {
  if (const auto save = registered(save_on_cleanup_); save && first_time("save daily totals")) save();
}

void ExitSequence::end_logger_session() {
  if (const auto end = registered(end_logger_); end && first_time("end logger session")) end();
}

std::expected<void, std::string> ExitSequence::graceful() {
  const auto part = registered(graceful_);
  if (!first_time("graceful shutdown") || !part) return {};
  return part([this] { return save_daily_totals(); }, [this] { end_logger_session(); });
}

void ExitSequence::request_close(AppHandle& app) {
  starter_.request([this, &app] {
    std::thread([this, &app] {
      shutdown_with_timeout(
          app, [this](AppHandle&) { return graceful(); }, clock_);
    }).detach();
  });
}

void ExitSequence::cleanup_on_exit() {
  if (!first_time("exit clean-up")) return;
  ExitSteps steps;
  std::filesystem::path lock_file;
  {
    std::lock_guard lock(mutex_);
    lock_file = lock_file_;
    if (stop_recording_)
      steps.stop_recording = [this, stop = stop_recording_] {
        if (first_time("stop recording")) stop();
      };
    if (end_logger_) steps.end_logger_session = [this] { end_logger_session(); };
    if (save_on_cleanup_) steps.save_daily_totals = [this] { save_daily_totals_on_cleanup(); };
  }
  ExitCleanup(state_, std::move(steps), std::move(lock_file), clock_).cleanup_on_exit();
}

void ExitSequence::finish(int code) {
  state_.shutdown_requested = true;
  cleanup_on_exit();
  if (const auto writes = registered(last_writes_); writes && first_time("last writes")) writes();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace velkorin
