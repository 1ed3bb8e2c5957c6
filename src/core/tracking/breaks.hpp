#pragma once
// Breaks: starting one pauses tracking (the work not yet closed into an
// interval ends where the break begins) and stores an open `breaks` row,
// attached to the logger's current session or, without one, to a break-only
// session of its own; ending it stores its end and duration and resumes
// tracking. At most one break is open, and two starts can never both open one.
// The break time itself is counted by the front end (daily totals).
#include "core/model/breaks.hpp"
#include "core/model/user_state.hpp"
#include "core/state/app_state.hpp"
#include "core/store/device.hpp"
#include "core/tracking/tracking_services.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin {

struct BreakRequest {
  std::string break_type;
  std::optional<std::string> reason;
  std::uint64_t intended_duration_seconds = 0;
  std::optional<std::int64_t> project_id;
  std::optional<std::string> project_name;
  std::optional<std::int64_t> task_id;
  std::optional<std::string> task_name;
};

using BreakReply = std::expected<nlohmann::json, std::string>;

// The value, or null when absent (for the break replies).
template <class T>
nlohmann::json json_or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

class BreakControl {
public:
  BreakControl(AppState& state, DeviceIdentity& device, CaptureWorkers* capture = nullptr)
      : state_(state), device_(device), capture_(capture) {}

  // {"status": "break_started", "break_id", "break_type", "start_time",
  // "intended_duration_seconds", "reason"}; "Break already active" while one
  // is open or being opened; "DB error: {}" when its row cannot be stored.
  BreakReply start_break_tracking(const BreakRequest& request);
  // {"status": "break_ended", "break_type", "duration", "start_time",
  // "end_time", "reason"}; "No break currently active". Store failures after
  // the break was found are only printed: the break ends all the same.
  BreakReply end_break_tracking();
  // {"on_break": false}, or the open break with its elapsed and remaining seconds.
  BreakReply get_break_status() const;

  // Opens the break state for a stored row (a break restored at start-up)
  // that has lasted `elapsed_seconds` so far, and pauses tracking as a
  // started break does.
  void restore(const ActiveBreak& row, std::uint64_t elapsed_seconds);

  AppState& state() const { return state_; }

private:
  void pause_for_break();
  std::string break_only_session(std::uint64_t now, const UserContext& user);

  AppState& state_;
  DeviceIdentity& device_;
  CaptureWorkers* const capture_;
};

// How an open break's end leaves tracking: resumed, as when the person comes
// back, or paused still for the stop that ends it (the stop resumes after its
// tail, which holds no break time).
enum class BreakEnd { resume, for_stop };

// end_break_tracking, also for the stop paths, which end an open break before
// anything else so no tail ever covers break time.
BreakReply end_open_break(AppState& state, BreakEnd how = BreakEnd::resume);

// Whole seconds the open break has lasted so far: measured on the boot-time
// clock, so a suspend counts (the person was away) and a change of the wall
// clock does not.
std::uint64_t open_break_seconds(const AppState& state);

}  // namespace velkorin
