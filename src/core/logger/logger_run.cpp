#include "core/logger/logger_run.hpp"
#include "core/base/log.hpp"

#include "core/base/wake_signal.hpp"
#include "core/logger/activity_logger.hpp"
#include "core/logger/interval_close.hpp"
#include "core/logger/interval_progress.hpp"
#include "core/logger/session_end.hpp"
#include "core/logger/sessions.hpp"
#include "core/model/user_state.hpp"
#include "core/runtime/emit_event.hpp"
#include "core/time/local_date.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin {
namespace {

using namespace std::chrono_literals;

constexpr auto kDay = 24h;  // the longest a logger session runs before a new one takes over
constexpr std::int64_t kIntervalSeconds = 60;
constexpr auto kHookWait = 2s;
// How many seconds of tracked time apart the open interval's progress reaches
// the disk: what a kill can lose.
constexpr std::int64_t kProgressSeconds = 10;
// The monotonic clock falling this far behind the boot-time clock between two
// looks is a suspend (the two differ by nothing else).
constexpr auto kSuspendGap = 2s;

class LoggerRun {
public:
  LoggerRun(ActivityLogger& logger, AppHandle& app, std::uint32_t session_number, std::stop_token stop)
      : logger_(logger),
        state_(logger.state),
        hooks_(logger.activity.hooks),
        app_(app),
        number_(session_number),
        stop_(std::move(stop)),
        // Input made while paused or on a break is not counted.
        counters_(std::make_shared<ActivityCounters>(&state_.is_paused)),
        own_session_(get_current_session_id(state_)) {}

  void run() {
    log::out("📊 Activity thread for tracking session {} starting\n", number_);
    state_.logger.current_flush_ctx.with([&](std::optional<FlushContext>& context) {
      context = FlushContext{state_.project_state.get(), state_.task_state.get(), counters_};
    });
    emit_or_drop(app_, "tracking-initializing", "hooks");
    if (!hooks_.start_input_hooks(counters_)) {
      log::err("❌ Failed to start hook installation\n");
      emit_or_drop(app_, "tracking-error", "hook_install_failed");
      release_flush_context();
      return;
    }
    if (!wait_for_hooks()) return;
    emit_or_drop(app_, "tracking-hooks-ready", true);
    log::out("✅ Hooks ready, starting activity monitoring\n");

    loop();
    // Whoever ended the run (the stop, a newer start, the exit) takes over its
    // tail, session, flush context and hooks: the run never races them.
    log::out("🏁 Activity thread for tracking session {} ended\n", number_);
  }

private:
  // Told to stop, superseded by a later tracking start (a stop and a new start
  // may both fall within one sleep), tracking stopped, or the program ending.
  bool ending() const {
    return stop_.stop_requested() || state_.tracking_session_counter.load() != number_ + 1 ||
           !state_.is_tracking.load() || state_.shutdown_requested.load();
  }

  bool wait_for_hooks() {
    const auto since = state_.clock.steady_now();
    for (int poll = 1; !hooks_.hooks_active.load(); ++poll) {
      if (state_.clock.steady_now() - since > kHookWait) {
        log::err("❌ Hooks installation timed out\n");
        emit_or_drop(app_, "tracking-error", "hook_timeout");
        hooks_.stop_input_hooks(counters_.get());
        release_flush_context();
        return false;
      }
      // Stopped meanwhile: the stop takes over the flush context and the hooks.
      if (!state_.clock.sleep_for(10ms, stop_)) return false;
      // Hooks of an earlier run may have been winding down when this run
      // asked for them; ask again now and then until they come up.
      if (poll % 10 == 0) hooks_.start_input_hooks(counters_);
    }
    return true;
  }

  // Sleeps until the next duty is due (the open interval's minute of tracked
  // time is up, local midnight, the day in one session is over, failed hooks are retried), not
  // a second at a time: a stop, the hooks going down and a pause beginning or
  // ending wake it at once.
  void loop() {
    auto day_began = state_.clock.steady_now();
    last_look_ = look();
    for (;;) {
      // Taken before anything is looked at: a change after the look ends the sleep.
      const AnyStop wake{stop_, hooks_.went_down.token(), state_.pause_ledger.changed.token()};
      if (ending()) return;
      close_before_break();
      auto now = state_.clock.steady_now();
      if (now - day_began >= kDay) {
        roll_over();
        day_began = now;
      }
      // One look at the hooks for both: hooks that came up since the last
      // retry start a later loss's retries from a second again, and hooks
      // still down wake the run for the next retry.
      const bool hooks_up = hooks_.hooks_active.load();
      if (hooks_up) retry_delay_ = 1s;
      state_.clock.sleep_for(time_to_next_duty(now, day_began, hooks_up), wake.token());
      // Whatever happened during the sleep counts before anything is closed.
      if (ending()) return;
      close_before_suspend();
      keep_hooks_counting(state_.clock.steady_now());
      // No interval spans local midnight: the part before it closes there,
      // paused or not, so each day holds its own time.
      if (crossed_midnight()) close_interval(logger_, app_, counters_);
      if (state_.is_paused.load()) continue;
      if (interval_due()) {
        close_interval(logger_, app_, counters_);
        // A close that could not date its interval leaves it open: it is tried
        // again a second later, not at once over and over.
        if (interval_due()) close_retry_ = state_.clock.steady_now() + 1s;
      }
      keep_progress_on_disk();
    }
  }

  // What the run saw when it last looked: the machine awake, so the work of
  // the open interval up to then was done by then.
  struct Look {
    std::uint64_t wall = 0;  // Unix seconds
    std::int64_t tracked = 0;
    std::chrono::nanoseconds asleep{0};  // boot-time clock less monotonic clock: the suspends so far
  };

  Look look() const {
    const auto steady = state_.clock.steady_now();
    return {.wall = unix_seconds_or_zero(state_.clock.now()),
            .tracked = tracked_seconds(state_),
            .asleep = state_.clock.boot_now().time_since_epoch() - steady.time_since_epoch()};
  }

  // A suspend since the last look is no work: the open interval closes where
  // the run last saw the machine awake, and what was tracked after that is
  // dated as done just before now.
  void close_before_suspend() {
    const Look before = std::exchange(last_look_, look());
    const auto slept = last_look_.asleep - before.asleep;
    if (slept < kSuspendGap) return;
    log::out("💤 The machine was suspended for {}s: the work before it is dated before it\n",
             std::chrono::floor<std::chrono::seconds>(slept).count());
    if (before.tracked <= state_.logger.interval_mark.load()) return;
    close_interval(logger_, app_, counters_, WorkEnd{.at = before.wall, .tracked = before.tracked});
    const auto since = static_cast<std::uint64_t>(std::max<std::int64_t>(0, last_look_.tracked - before.tracked));
    if (last_look_.wall > since) state_.logger.last_log_timestamp.store(last_look_.wall - since);
  }

  // The open interval so far reaches the disk every few seconds of tracked
  // time; a store that refuses it is said once until it takes it again.
  void keep_progress_on_disk() {
    const std::int64_t tracked = tracked_seconds(state_);
    if (tracked < progress_due().count()) return;
    progress_mark_ = tracked;
    const bool written = write_interval_progress(logger_, counters_);
    if (!written && progress_written_) log::err("⚠️ The open interval's progress could not be written\n");
    progress_written_ = written;
  }

  // The work of the open interval, when a break began on it, is closed where
  // the break began: it was done before the break, and what follows is dated
  // from the break's end.
  void close_before_break() {
    const std::uint64_t began = state_.logger.work_ends_at.exchange(0);
    if (began != 0 && tracked_seconds(state_) > state_.logger.interval_mark.load())
      close_interval(logger_, app_, counters_, WorkEnd{.at = began, .tracked = std::nullopt});
  }

  // Tracked time at which the open interval's progress is next written: a
  // few seconds after the last write or the interval's start.
  std::chrono::seconds progress_due() const {
    return std::chrono::seconds{std::max(progress_mark_, state_.logger.interval_mark.load()) + kProgressSeconds};
  }

  bool interval_due() const { return tracked_seconds(state_) - state_.logger.interval_mark.load() >= kIntervalSeconds; }

  // The open interval holds tracked time and began on another local day.
  bool crossed_midnight() const {
    if (tracked_seconds(state_) <= state_.logger.interval_mark.load()) return false;
    const Clock::SystemTime began{std::chrono::seconds{open_interval_start(state_)}};
    return local_date(began, state_.zone.get()) != local_date(state_.clock.now(), state_.zone.get());
  }

  std::chrono::milliseconds time_to_next_duty(Clock::SteadyTime now, Clock::SteadyTime day_began, bool hooks_up) const {
    auto due = day_began + kDay;
    const auto wall = state_.clock.now();
    due = std::min(due, now + (next_local_midnight(wall, state_.zone.get()) - wall));
    if (!hooks_up) due = std::min(due, next_hook_retry_);
    // While paused, tracked time stands still: the pause's end wakes the run.
    if (!state_.is_paused.load()) {
      const std::chrono::seconds minute_up{state_.logger.interval_mark.load() + kIntervalSeconds};
      due = std::min(due, std::max(close_retry_, now + (minute_up - state_.pause_ledger.unpaused(now))));
      due = std::min(due, now + (progress_due() - state_.pause_ledger.unpaused(now)));
    }
    // Rounded up, so the run never wakes a moment before the duty is due.
    return std::max(std::chrono::milliseconds{0}, std::chrono::ceil<std::chrono::milliseconds>(due - now));
  }

  // A day in one session: the session ends with its summary as at a
  // stop, and tracking carries on in a new one, so no session grows without
  // end and the page sees nothing but the usual intervals.
  void roll_over() {
    log::out("🔄 Tracking session {} has run for a day: its logger session ends and a new one begins\n", number_);
    if (tracked_seconds(state_) > state_.logger.interval_mark.load()) close_interval(logger_, app_, counters_);
    if (auto ended = end_session_and_summarize(logger_, own_session_); !ended)
      log::err("❌ Failed to end logger session: {}\n", ended.error());
    std::optional<std::string> user_id;
    if (auto user = get_user_context(state_.user_state); !user.user_id.empty()) user_id = std::move(user.user_id);
    if (auto started = start_new_session(logger_, std::move(user_id)); !started)
      log::err("❌ Failed to start logger session: {}\n", started.error());
    own_session_ = get_current_session_id(state_);
  }

  // Hooks that ended under a running run (a stop of the previous run still
  // winding down, a lost X server) are installed again for this run's
  // counters; repeated failures are retried less and less often, up to once a minute.
  // The back-off goes back to a second before each sleep that finds them up.
  void keep_hooks_counting(Clock::SteadyTime now) {
    if (hooks_.hooks_active.load() || now < next_hook_retry_) return;
    log::out("⚠️ Input hooks are not running; installing them again\n");
    hooks_.start_input_hooks(counters_);
    next_hook_retry_ = now + retry_delay_;
    retry_delay_ = std::min<std::chrono::seconds>(retry_delay_ * 2, 60s);
  }

  // Only the context this run set: a newer run's stays.
  void release_flush_context() {
    state_.logger.current_flush_ctx.with([&](std::optional<FlushContext>& context) {
      if (context && context->counters == counters_) context.reset();
    });
  }

  ActivityLogger& logger_;
  AppState& state_;
  InputHookState& hooks_;
  AppHandle& app_;
  const std::uint32_t number_;
  const std::stop_token stop_;
  const std::shared_ptr<ActivityCounters> counters_;
  std::string own_session_;
  Clock::SteadyTime next_hook_retry_{};  // the first retry goes at once
  Clock::SteadyTime close_retry_{};
  std::int64_t progress_mark_ = 0;  // tracked seconds at the last progress write
  bool progress_written_ = true;
  Look last_look_;
  std::chrono::seconds retry_delay_{1};
};

}  // namespace

void run_activity_logger(ActivityLogger& logger, AppHandle& app, std::uint32_t session_number, std::stop_token stop) {
  LoggerRun(logger, app, session_number, std::move(stop)).run();
}

}  // namespace velkorin
