#pragma once
// Which addresses the updater fetches from. Manifest and package come over
// HTTPS; the manifest may also come over plain HTTP from this machine itself
// (the stand-in service of the demo and tests): nothing on the network can
// alter it there, and a package it names must still be HTTPS and signed. An
// address with a user name or password is refused: it can make a prefix of
// ours pose as the host and hands that prefix to the real one as credentials.
#include <optional>
#include <string_view>

namespace velkorin::update {

enum class AddressUse { manifest, package };

enum class AddressFault { not_a_url, not_https, user_info };

// Why `url` may not be fetched for `use`; none when it may.
std::optional<AddressFault> address_fault(std::string_view url, AddressUse use);

}  // namespace velkorin::update
