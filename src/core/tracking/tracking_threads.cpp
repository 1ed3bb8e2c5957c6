#include "core/tracking/tracking_threads.hpp"

#include <mutex>
#include <vector>

namespace velkorin {

void register_tracking_thread(AppState& state, std::jthread thread) {
  state.tracking_threads.with([&](std::vector<std::jthread>& threads) { threads.push_back(std::move(thread)); });
}

bool join_tracking_threads(AppState& state, Clock& clock, Clock::SteadyTime t0, std::chrono::milliseconds budget) {
  std::vector<std::jthread> threads;
  {
    // A stuck holder must never keep a stop or the exit waiting.
    std::unique_lock lock(state.tracking_threads.mutex(), std::try_to_lock);
    if (!lock.owns_lock()) return true;
    threads.swap(state.tracking_threads.value_locked());
  }
  for (auto& thread : threads) thread.request_stop();
  for (auto& thread : threads) {
    if (clock.steady_now() - t0 >= budget) {
      for (auto& rest : threads)
        if (rest.joinable()) rest.detach();
      return false;
    }
    if (thread.joinable()) thread.join();
  }
  return true;
}

}  // namespace velkorin
