#pragma once
// Lets a thread that sleeps on the Clock sleep until its next duty is due
// instead of looking around every second: whoever changes what it watches
// notifies, and the sleep ends at once. The sleeper takes a token before it
// looks at what it watches and sleeps on that token, so a change made after
// the look cuts the sleep short instead of being missed.
#include <initializer_list>
#include <list>
#include <mutex>
#include <stop_token>

namespace velkorin {

class WakeSignal {
public:
  // Stopped by the next notify().
  std::stop_token token() const;
  // Stops every token taken so far.
  void notify();

private:
  mutable std::mutex mutex_;
  std::stop_source source_;
};

// A token stopped as soon as any of the given ones is: one sleep that ends on
// a stop request or on any of several signals.
class AnyStop {
public:
  explicit AnyStop(std::initializer_list<std::stop_token> tokens);
  AnyStop(const AnyStop&) = delete;
  AnyStop& operator=(const AnyStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }

private:
  struct Forward {
    std::stop_source* to;
    void operator()() const noexcept { to->request_stop(); }
  };
  std::stop_source source_;
  std::list<std::stop_callback<Forward>> forwards_;  // after source_: they go first
};

}  // namespace velkorin
