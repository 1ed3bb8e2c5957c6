#include "core/update/update_address.hpp"

#include "core/net/url_parts.hpp"

namespace velkorin::update {

std::optional<AddressFault> address_fault(std::string_view url, AddressUse use) {
  const auto parts = net::parse_url(url);
  if (!parts) return AddressFault::not_a_url;
  if (parts->has_user_info) return AddressFault::user_info;
  if (parts->scheme == "https") return std::nullopt;
  const bool this_machine = parts->host == "127.0.0.1" || parts->host == "localhost" || parts->host == "[::1]";
  if (use == AddressUse::manifest && parts->scheme == "http" && this_machine) return std::nullopt;
  return AddressFault::not_https;
}

}  // namespace velkorin::update
