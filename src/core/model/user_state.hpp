#pragma once
// The signed-in user, shared by the command layer (which sets it at sign-in)
// and by every store write (which stamps rows with the user's ids).
#include "core/model/user.hpp"

#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

// The two ids every stored row carries, as decimal text; both '' when nobody
// is signed in.
struct UserContext {
  std::string user_id;
  std::string org_id;
};

class UserState {
public:
  void set(std::optional<User> user);
  void clear() { set(std::nullopt); }
  // A deep copy taken under the lock; nothing refers into the shared user.
  std::optional<User> copy() const;
  UserContext context() const;

private:
  mutable std::mutex mutex_;
  std::optional<User> user_;
};

// The `userId` and `organisationId` of the signed-in user; the lock is held
// only while the two numbers are copied.
inline UserContext get_user_context(const UserState& state) { return state.context(); }

}  // namespace velkorin
