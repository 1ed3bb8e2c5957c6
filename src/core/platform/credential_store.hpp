#pragma once
// Secrets (tokens) kept by the desktop's secure storage, one value per
// (service, account). There is no fallback to a plain file: when the secure
// storage cannot be reached the operation fails and nothing is written.
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace velkorin {

enum class CredentialErrorKind {
  NoEntry,          // nothing stored under that service and account
  BadEncoding,      // the stored value is not text
  TooLong,          // the value is over the platform limit
  NoStorageAccess,  // the secure storage is unavailable (not running, locked, timed out)
  PlatformFailure,  // any other failure of the storage
};

struct CredentialError {
  CredentialErrorKind kind = CredentialErrorKind::PlatformFailure;
  std::string description{};  // the text callers embed in their own messages
};

// The descriptions every backend reports.
CredentialError no_entry_error();
CredentialError bad_encoding_error();
CredentialError too_long_error();
CredentialError no_storage_access_error(std::string_view detail);
CredentialError platform_failure_error(std::string_view detail);

// The largest value, in UTF-16 code units, that any backend accepts, so that an
// entry written here can be read back on every platform.
inline constexpr std::size_t kCredentialValueLimit = 1280;

// Refuses a value that is not UTF-8 text or is longer than the limit.
std::expected<void, CredentialError> check_credential_value(std::string_view value);

class CredentialStore {
public:
  virtual ~CredentialStore() = default;
  virtual std::expected<std::string, CredentialError> get(std::string_view service, std::string_view account) = 0;
  // Replaces any value stored under the same service and account.
  virtual std::expected<void, CredentialError> set(std::string_view service, std::string_view account,
                                                   std::string_view value) = 0;
  // Removing an entry that does not exist fails with NoEntry.
  virtual std::expected<void, CredentialError> remove(std::string_view service, std::string_view account) = 0;
};

// The desktop's Secret Service (libsecret). Each call gives up after `timeout`
// so that a keyring waiting for an unlock prompt cannot hang the caller.
std::unique_ptr<CredentialStore> make_secret_service_store(
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace velkorin
