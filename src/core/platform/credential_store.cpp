#include "core/platform/credential_store.hpp"

#include "core/base/utf8.hpp"

#include <fmt/format.h>

namespace velkorin {

CredentialError no_entry_error() { return {CredentialErrorKind::NoEntry, "No matching entry found in secure storage"}; }

CredentialError bad_encoding_error() { return {CredentialErrorKind::BadEncoding, "Password cannot be UTF-8 encoded"}; }

CredentialError too_long_error() {
  return {CredentialErrorKind::TooLong, fmt::format("Attribute '{}' is longer than platform limit of {} chars",
                                                    "password", 2 * kCredentialValueLimit)};
}

CredentialError no_storage_access_error(std::string_view detail) {
  return {CredentialErrorKind::NoStorageAccess, fmt::format("Couldn't access platform secure storage: {}", detail)};
}

CredentialError platform_failure_error(std::string_view detail) {
  return {CredentialErrorKind::PlatformFailure, fmt::format("Platform secure storage failure: {}", detail)};
}

std::expected<void, CredentialError> check_credential_value(std::string_view value) {
  if (!is_valid_utf8(value)) return std::unexpected(bad_encoding_error());
  if (utf16_length(value) > kCredentialValueLimit) return std::unexpected(too_long_error());
  return {};
}

}  // namespace velkorin
