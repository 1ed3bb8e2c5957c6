#include "core/tracking/tracking_threads.hpp"

#include <chrono>
#include <mutex>
#include <vector>

namespace velkorin {
namespace {

constexpr std::chrono::seconds kListWait{1};

}  // namespace

void start_tracking_thread(AppState& state, std::function<void(std::stop_token)> body) {
  state.tracking_threads.with([&](std::vector<std::jthread>& threads) { threads.emplace_back(std::move(body)); });
}

bool join_tracking_threads(AppState& state, Clock& clock, Clock::SteadyTime t0, std::chrono::milliseconds budget) {
  std::vector<std::jthread> threads;
  {
    // The list is held only while a thread is put in or the list taken out:
    // a moment, unless its holder is stuck. Real time bounds this wait, as the
    // program's clock (a test's, say) need not move meanwhile.
    std::unique_lock lock(state.tracking_threads.mutex(), std::defer_lock);
    const auto given_up_at = std::chrono::steady_clock::now() + kListWait;
    while (!lock.try_lock()) {
      if (std::chrono::steady_clock::now() >= given_up_at) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
