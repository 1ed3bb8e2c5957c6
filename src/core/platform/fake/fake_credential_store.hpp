#pragma once
// An in-memory credential store for tests, with a way to plant a raw value as
// another program might have written it.
#include "core/base/utf8.hpp"
#include "core/platform/credential_store.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace velkorin {

class FakeCredentialStore final : public CredentialStore {
public:
  std::expected<std::string, CredentialError> get(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key(service, account));
    if (it == entries_.end()) return std::unexpected(no_entry_error());
    if (!is_valid_utf8(it->second)) return std::unexpected(bad_encoding_error());
    return it->second;
  }

  std::expected<void, CredentialError> set(std::string_view service, std::string_view account,
                                           std::string_view value) override {
    std::lock_guard lock(mutex_);
    if (auto checked = check_credential_value(value); !checked) return checked;
    entries_[key(service, account)] = std::string(value);
    return {};
  }

  std::expected<void, CredentialError> remove(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    if (entries_.erase(key(service, account)) == 0) return std::unexpected(no_entry_error());
    return {};
  }

  // Stores bytes as they are, bypassing the checks of set().
  void plant(std::string_view service, std::string_view account, std::string bytes) {
    std::lock_guard lock(mutex_);
    entries_[key(service, account)] = std::move(bytes);
  }
  std::optional<std::string> peek(std::string_view service, std::string_view account) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key(service, account));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

private:
  static std::pair<std::string, std::string> key(std::string_view service, std::string_view account) {
    return {std::string(service), std::string(account)};
  }

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace velkorin
