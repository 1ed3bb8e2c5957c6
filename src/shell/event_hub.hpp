#pragma once
// Events between the back end and the pages. A page registers listeners by
// event name; an event reaches every window that listens to it, whoever emits
// it (the back end, or a page of any window).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

class EventHub {
public:
  // Hands one event to one window's page (the shell marshals it to the main loop).
  using Deliver =
      std::function<void(const std::string& label, const std::string& event, const std::string& payload_json)>;

  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

  std::uint64_t listen(const std::string& label, const std::string& event);
  bool unlisten(const std::string& label, std::uint64_t id);
  // A page was replaced: its listeners went with it.
  void forget_window(const std::string& label);

  // To every window with a listener for `event`, or only to `target`.
  // Returns the labels it was delivered to.
  std::vector<std::string> emit(const std::string& event, const std::string& payload_json,
                                std::optional<std::string> target = std::nullopt);

private:
  struct Listener {
    std::string label;
    std::string event;
  };
  Deliver deliver_;
  std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace velkorin
