#include "core/model/user_state.hpp"

namespace velkorin {

void UserState::set(std::optional<User> user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

std::optional<User> UserState::copy() const {
  std::lock_guard lock(mutex_);
  return user_;
}

UserContext UserState::context() const {
  std::uint64_t user_id = 0;
  std::uint64_t org_id = 0;
  {
    std::lock_guard lock(mutex_);
    if (!user_) return {};
    user_id = user_->userId;
    org_id = user_->organisationId;
  }
  return {std::to_string(user_id), std::to_string(org_id)};
}

}  // namespace velkorin
