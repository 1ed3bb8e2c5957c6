#include "core/update/update_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velkorin::update {
namespace {

using namespace std::string_literals;

// The address rule reads the URL as the transport does: a prefix of ours in
// front of an '@' names a user, not the host.
TEST(UpdateAddress, HttpsOrThisMachinesPlainHttpWithoutUserInformation) {
  using F = std::optional<AddressFault>;
  const struct {
    std::string url;
    F manifest, package;
  } cases[] = {
      {"https://updates.example/latest.json", {}, {}},
      {"HTTPS://Updates.Example:8443/v/velkorin", {}, {}},
      {"https://[2001:db8::1]/latest.json", {}, {}},
      // Plain HTTP for the manifest from this machine only; a package never.
      {"http://127.0.0.1:5000/releases/latest.json", {}, AddressFault::not_https},
      {"http://localhost/latest.json", {}, AddressFault::not_https},
      {"http://LOCALHOST:5000/latest.json", {}, AddressFault::not_https},
      {"http://[::1]:5000/latest.json", {}, AddressFault::not_https},
      {"http://127.1:5000/latest.json", {}, AddressFault::not_https},  // the transport reads 127.0.0.1
      {"http://updates.example/latest.json", AddressFault::not_https, AddressFault::not_https},
      {"http://127.0.0.1.example/latest.json", AddressFault::not_https, AddressFault::not_https},
      {"http://localhostile/x.json", AddressFault::not_https, AddressFault::not_https},
      {"http://localhost.evil.example/x.json", AddressFault::not_https, AddressFault::not_https},
      {"http://[::1].evil.example/x.json", AddressFault::not_a_url, AddressFault::not_a_url},
      {"ftp://updates.example/latest.json", AddressFault::not_https, AddressFault::not_https},
      // User information, however it poses as this machine, and even when empty.
      {"http://127.0.0.1:x@updates.other-host.example:8099/latest.json", AddressFault::user_info,
       AddressFault::user_info},
      {"http://localhost@updates.other-host.example/latest.json", AddressFault::user_info, AddressFault::user_info},
      {"http://localhost\\@evil.example/latest.json", AddressFault::user_info, AddressFault::user_info},
      {"https://user:secret@updates.example/latest.json", AddressFault::user_info, AddressFault::user_info},
      {"http://user@127.0.0.1:5000/latest.json", AddressFault::user_info, AddressFault::user_info},
      {"https://@updates.example/latest.json", AddressFault::user_info, AddressFault::user_info},
      {"https://:@updates.example/latest.json", AddressFault::user_info, AddressFault::user_info},
      // An '@' after the host is no user information.
      {"https://updates.example/p@9.0.0/velkorin", {}, {}},
      {"https://updates.example/latest.json?from=a@b", {}, {}},
      // Not a URL the transport would fetch.
      {"updates.example/latest.json", AddressFault::not_a_url, AddressFault::not_a_url},
      {"https://", AddressFault::not_a_url, AddressFault::not_a_url},
      {"https://updates example/latest.json", AddressFault::not_a_url, AddressFault::not_a_url},
      {"http://localhost:99999/latest.json", AddressFault::not_a_url, AddressFault::not_a_url},
      {"http://localhost\0.evil.example/latest.json"s, AddressFault::not_a_url, AddressFault::not_a_url},
      {"https://updates.example/a\nb", AddressFault::not_a_url, AddressFault::not_a_url},
      {"", AddressFault::not_a_url, AddressFault::not_a_url},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_fault(c.url, AddressUse::manifest), c.manifest) << "manifest " << c.url;
    EXPECT_EQ(address_fault(c.url, AddressUse::package), c.package) << "package " << c.url;
  }
}

}  // namespace
}  // namespace velkorin::update
