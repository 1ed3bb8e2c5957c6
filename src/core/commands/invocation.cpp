#include "core/commands/invocation.hpp"

#include "core/base/log.hpp"

#include <exception>

namespace velkorin::commands {

ReplyChannel::ReplyChannel(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

bool ReplyChannel::send(Reply reply) const {
  Sink sink;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->sent) return false;
    shared_->sent = true;
    sink = std::move(shared_->sink);
  }
  if (!sink) return true;
  try {
    sink(std::move(reply));
  } catch (const std::exception& e) {
    log::err("❌ Failed to deliver a command reply: {}\n", e.what());
  } catch (...) {
    log::err("❌ Failed to deliver a command reply\n");
  }
  return true;
}

bool ReplyChannel::sent() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->sent;
}

}  // namespace velkorin::commands
