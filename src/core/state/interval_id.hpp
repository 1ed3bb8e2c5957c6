#pragma once
// The identifier of the interval being measured, shared by the activity logger
// and the screenshots: whoever asks within 60 s of its creation gets the same
// one, so a screenshot lands on the interval it was taken in.
#include "core/base/random_id.hpp"
#include "core/platform/clock.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

class IntervalIdState {
public:
  IntervalIdState(Clock& clock, IdGenerator new_id);

  // Stores `id` as the current one, starting its 60 s from now.
  void set_current_interval_id(std::string id);
  void clear_current_interval_id();
  // A new id when `force`, when none is stored, or when the stored one is
  // 60 s old or older; otherwise the stored one.
  std::string get_or_create_interval_id(bool force);

  std::optional<std::string> current() const;

private:
  std::uint64_t unix_now() const;

  Clock& clock_;
  IdGenerator new_id_;
  mutable std::mutex mutex_;
  std::optional<std::string> CURRENT_INTERVAL_ID;
  std::uint64_t INTERVAL_START_TIME = 0;
};

}  // namespace velkorin
