#pragma once
// Waiting in real time for something another thread does.
#include <chrono>
#include <thread>

namespace velkorin::testing {

// Polls `done` until it holds or `limit` has passed; its last answer. The
// default limit is meant for a busy two-core machine: a condition that holds
// returns at once, so only a failing test waits it out.
template <typename Predicate>
bool eventually(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace velkorin::testing
