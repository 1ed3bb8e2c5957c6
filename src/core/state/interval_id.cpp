#include "core/state/interval_id.hpp"

#include "core/base/log.hpp"

namespace velkorin {

IntervalIdState::IntervalIdState(Clock& clock, IdGenerator new_id) : clock_(clock), new_id_(std::move(new_id)) {}

std::uint64_t IntervalIdState::unix_now() const {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

void IntervalIdState::set_current_interval_id(std::string id) {
  std::lock_guard lock(mutex_);
  log::out("📊 Set current interval ID: {}\n", id);
  CURRENT_INTERVAL_ID = std::move(id);
  INTERVAL_START_TIME = unix_now();
}

void IntervalIdState::clear_current_interval_id() {
  std::lock_guard lock(mutex_);
  CURRENT_INTERVAL_ID.reset();
  INTERVAL_START_TIME = 0;
  log::out("📊 Cleared current interval ID\n");
}

std::string IntervalIdState::get_or_create_interval_id(bool force) {
  std::lock_guard lock(mutex_);
  auto now = unix_now();
  auto elapsed = now > INTERVAL_START_TIME ? now - INTERVAL_START_TIME : 0;
  if (!force && elapsed <= 59 && CURRENT_INTERVAL_ID) return *CURRENT_INTERVAL_ID;
  auto id = new_id_();
  CURRENT_INTERVAL_ID = id;
  INTERVAL_START_TIME = now;
  log::out("📊 Generated new interval ID: {}\n", id);
  return id;
}

std::optional<std::string> IntervalIdState::current() const {
  std::lock_guard lock(mutex_);
  return CURRENT_INTERVAL_ID;
}

}  // namespace velkorin
