#include "core/tracking/breaks.hpp"
#include "core/base/log.hpp"

#include "core/model/user_state.hpp"
#include "core/state/session_id.hpp"
#include "core/store/break_store.hpp"
#include "core/store/sync_queries.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <mutex>

namespace velkorin {
namespace {

using Json = nlohmann::json;

void clear_break_state(AppState& state) {
  auto& breaks = state.breaks;
  breaks.break_active.exchange(false);
  breaks.break_start_time.exchange(0);
  breaks.break_start_boot_ns.exchange(0);
  breaks.break_intended_duration.exchange(0);
  breaks.break_type.set({});
  breaks.break_reason.set(std::nullopt);
  breaks.break_db_id.set({});
}

void mark_break_start(AppState& state, std::chrono::seconds elapsed) {
  const auto start = state.clock.boot_now() - elapsed;
  state.breaks.break_start_boot_ns.exchange(start.time_since_epoch().count());
}

}  // namespace

std::uint64_t open_break_seconds(const AppState& state) {
  const Clock::BootTime start{std::chrono::nanoseconds{state.breaks.break_start_boot_ns.load()}};
  const auto elapsed = std::chrono::floor<std::chrono::seconds>(state.clock.boot_now() - start).count();
  return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

std::string BreakControl::break_only_session(std::uint64_t now, const UserContext& user) {
  std::string id = generate_session_id(state_);
  log::out("📝 No active session — creating break-only session {}\n", id.substr(0, 20));
  const std::string device_id = device_.get_device_id();
  const std::string device_name = machine_name().value_or(device_id);
  const auto start = static_cast<std::int64_t>(now);
  if (auto created = create_break_only_session(state_.db, id, user.user_id, user.org_id, device_id, device_name, start);
      created) {
    log::out("📝 DB: Break-only session created — id={} device={}\n", id, device_name);
  } else {
    // The break is still stored under this id; its session row is only a summary.
    log::err("⚠️ Failed to create break-only session: {}\n", created.error().display());
  }
  return id;
}

BreakReply BreakControl::start_break_tracking(const BreakRequest& request) {
  log::out("☕ Starting break: {} ({}s intended)\n", request.break_type, request.intended_duration_seconds);
  auto& breaks = state_.breaks;
  std::unique_lock claim(breaks.claim, std::try_to_lock);
  if (!claim.owns_lock() || breaks.break_active.load()) return std::unexpected(std::string("Break already active"));

  auto now = unix_seconds(state_.clock.now());
  if (!now) return std::unexpected(now.error());
  const UserContext user = get_user_context(state_.user_state);
  std::string session_id = state_.logger.current_session_id.get();
  const bool tracking_session = !session_id.empty();
  if (!tracking_session) session_id = break_only_session(*now, user);

  const std::string break_id = state_.new_id();
  const ActiveBreak row{.id = break_id,
                        .session_id = session_id,
                        .break_type = request.break_type,
                        .reason = request.reason,
                        .project_id = request.project_id,
                        .project_name = request.project_name,
                        .task_id = request.task_id,
                        .task_name = request.task_name,
                        .start_time = static_cast<std::int64_t>(*now),
                        .intended_duration_seconds = static_cast<std::int64_t>(request.intended_duration_seconds)};
  if (auto stored = insert_break(state_.db, row, user.user_id, user.org_id); !stored)
    return std::unexpected("DB error: " + stored.error().display());

  breaks.break_active.exchange(true);
  breaks.break_start_time.exchange(*now);
  mark_break_start(state_, std::chrono::seconds{0});
  breaks.break_intended_duration.exchange(request.intended_duration_seconds);
  breaks.break_type.set(request.break_type);
  breaks.break_reason.set(request.reason);
  breaks.break_db_id.set(break_id);
  // The work not yet closed was done before the break: it ends here, and the
  // logger is woken to close it now, even where a pause taken before the
  // break had already stopped tracked time (and woke it then).
  if (tracking_session) state_.logger.work_ends_at.store(*now);
  pause_for_break();
  if (tracking_session) state_.pause_ledger.changed.notify();
  log::out("☕ Break started: {}\n", break_id);

  return Json{{"status", "break_started"},
              {"break_id", break_id},
              {"break_type", request.break_type},
              {"start_time", *now},
              {"intended_duration_seconds", request.intended_duration_seconds},
              {"reason", json_or_null(request.reason)}};
}

BreakReply BreakControl::end_break_tracking() { return end_open_break(state_); }

BreakReply end_open_break(AppState& state, BreakEnd how) {
  log::out("☕ Ending break...\n");
  auto& breaks = state.breaks;
  std::lock_guard claim(breaks.claim);
  if (!breaks.break_active.load()) return std::unexpected(std::string("No break currently active"));
  // The wall clock dates the end; the length is the boot-time clock's.
  auto end = unix_seconds(state.clock.now());
  if (!end) return std::unexpected(end.error());
  const std::uint64_t duration = open_break_seconds(state);
  // The start is dated from the end and the length, as the stored row is, so
  // a clock changed during the break never puts its end before its start.
  const std::uint64_t start = *end > duration ? *end - duration : 0;

  std::string break_type;
  std::optional<std::string> reason;
  std::string break_id;
  {
    std::scoped_lock lock(breaks.break_type.mutex(), breaks.break_reason.mutex(), breaks.break_db_id.mutex());
    break_type = breaks.break_type.value_locked();
    reason = breaks.break_reason.value_locked();
    break_id = breaks.break_db_id.value_locked();
  }

  const auto end_time = static_cast<std::int64_t>(*end);
  const auto seconds = static_cast<std::int64_t>(duration);
  if (break_id.empty()) {
    log::err("⚠️ No break row id known — the break's end is not stored\n");
  } else {
    if (auto closed = db::update_break_end(state.db, break_id, end_time, seconds, false); !closed)
      log::err("⚠️ Failed to store the break's end: {}\n", closed.error().display());
    const std::string current = state.logger.current_session_id.get();
    auto own = get_break_session_id(state.db, break_id);
    if (own && *own && !(*own)->empty() && **own != current) {
      if (auto updated = update_break_only_session(state.db, **own, break_id, end_time, seconds); !updated)
        log::err("⚠️ Failed to update break-only session: {}\n", updated.error().display());
    }
  }

  clear_break_state(state);
  if (how == BreakEnd::resume) {
    // The work after the break is dated from its end; the work before it ended where it began.
    state.logger.last_log_timestamp.store(*end);
    set_paused(state, false);
    if (state.recording_active.load()) {
      state.recording_paused = false;
      log::out("▶️ Screen recording resumed\n");
    }
    log::out("▶️ Tracking activities resumed after break\n");
  }
  log::out("☕ Break ended after {}s\n", duration);

  return Json{{"status", "break_ended"}, {"break_type", break_type}, {"duration", duration},
              {"start_time", start},     {"end_time", *end},         {"reason", json_or_null(reason)}};
}

BreakReply BreakControl::get_break_status() const {
  const auto& breaks = state_.breaks;
  if (!breaks.break_active.load()) return Json{{"on_break", false}};
  const std::uint64_t start = breaks.break_start_time.load();
  const std::uint64_t intended = breaks.break_intended_duration.load();
  const std::uint64_t elapsed = open_break_seconds(state_);
  return Json{{"on_break", true},           {"break_type", breaks.break_type.get()},
              {"start_time", start},        {"intended_duration_seconds", intended},
              {"elapsed_seconds", elapsed}, {"remaining_seconds", elapsed >= intended ? 0 : intended - elapsed}};
}

void BreakControl::restore(const ActiveBreak& row, std::uint64_t elapsed_seconds) {
  auto& breaks = state_.breaks;
  std::lock_guard claim(breaks.claim);
  breaks.break_active.exchange(true);
  breaks.break_start_time.exchange(static_cast<std::uint64_t>(row.start_time));
  // The earlier run's boot-time reading is gone: the break is measured on from
  // what the wall clock says it has lasted so far.
  mark_break_start(state_, std::chrono::seconds{elapsed_seconds});
  breaks.break_intended_duration.exchange(static_cast<std::uint64_t>(row.intended_duration_seconds));
  breaks.break_type.set(row.break_type);
  // The reason comes back too, so the break's end reports it as a break of this run would.
  breaks.break_reason.set(row.reason);
  breaks.break_db_id.set(row.id);
  pause_for_break();
}

void BreakControl::pause_for_break() {
  set_paused(state_, true);
  if (state_.recording_active.load()) {
    state_.recording_paused = true;
    if (capture_ != nullptr) capture_->stop_current_chunk();
    log::out("⏸️ Screen recording paused\n");
  }
  log::out("⏸️ Tracking activities paused for break\n");
}

}  // namespace velkorin
