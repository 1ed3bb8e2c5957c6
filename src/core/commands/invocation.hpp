#pragma once
// One call from the front end as the dispatcher receives it, and the one-shot
// path back to the caller's pending call.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::commands {

// The arguments of a call: a JSON value (the page sends an object), or raw
// bytes from callers that send binary data.
using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<nlohmann::json, Bytes>;

// One answer: success carries the result's JSON text; failure carries a JSON
// value as text (for every failure of this program, a JSON string).
struct Reply {
  bool ok = false;
  std::string json;
};

// Carries exactly one reply. Copies share the same channel, so a reply may be
// sent from any thread; the first send wins and every later one is refused.
class ReplyChannel {
public:
  using Sink = std::move_only_function<void(Reply)>;

  explicit ReplyChannel(Sink sink);

  // Hands `reply` to the sink; false when a reply was already sent. The sink
  // runs outside the channel's lock, and nothing it throws escapes.
  bool send(Reply reply) const;
  bool sent() const;

private:
  struct Shared {
    std::mutex mutex;
    Sink sink;
    bool sent = false;
  };
  std::shared_ptr<Shared> shared_;
};

struct Invocation {
  std::string command;  // compared byte for byte
  Payload args;
  std::string window_label;  // the calling window ("main", "countdown")
  ReplyChannel reply;
};

}  // namespace velkorin::commands
