#include "core/base/wake_signal.hpp"

#include <utility>

namespace velkorin {

std::stop_token WakeSignal::token() const {
  std::lock_guard lock(mutex_);
  return source_.get_token();
}

void WakeSignal::notify() {
  std::stop_source fired;
  {
    std::lock_guard lock(mutex_);
    fired = std::exchange(source_, std::stop_source{});
  }
  // Outside the lock: the sleepers' callbacks run here.
  fired.request_stop();
}

AnyStop::AnyStop(std::initializer_list<std::stop_token> tokens) {
  for (const auto& token : tokens) forwards_.emplace_back(token, Forward{&source_});
}

}  // namespace velkorin
