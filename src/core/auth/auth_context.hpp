#pragma once
// Everything the sign-in, status, refresh and cache code reaches outside
// itself, injected once so tests can point it at fakes and the stand-in service.
#include "core/auth/api_cache.hpp"
#include "core/auth/token_store.hpp"
#include "core/auth/user_cache.hpp"
#include "core/platform/clock.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace velkorin::auth {

// Addresses and time-outs of the network checks and service calls. The
// defaults are the build's settings; tests point them at loopback.
struct NetSettings {
  // Used when API_BASE_URL is unset or not valid Unicode.
  std::string builtin_base_url = VELKORIN_PRODUCTION_ORIGIN;
  // Web search engine, content-delivery company, public DNS resolver: tried in order.
  std::vector<std::string> internet_probes = {VELKORIN_INTERNET_PROBE_1, VELKORIN_INTERNET_PROBE_2,
                                              VELKORIN_INTERNET_PROBE_3};
  std::string network_check_url = VELKORIN_NETWORK_CHECK_URL;
  std::chrono::milliseconds health_timeout{5'000};
  std::chrono::milliseconds probe_timeout{3'000};
  std::chrono::milliseconds request_timeout{30'000};
  std::chrono::milliseconds network_check_timeout{10'000};
};

// The build's settings with the probe addresses the environment names instead:
// VELKORIN_INTERNET_PROBES (addresses separated by spaces, tried in order) and
// VELKORIN_NETWORK_CHECK_URL. An unset, empty or non-Unicode value keeps the
// build's address, so a machine without public internet (the demo against the
// stand-in service) can still count as online.
NetSettings net_settings(const Env& env);

struct AuthContext {
  CredentialStore& credentials;
  const Env& env;
  const Clock& clock;
  Folders folders;
  NetSettings net{};

  // API_BASE_URL, or the built-in address when it is unset or not valid Unicode.
  std::string base_url() const { return env.get_unicode("API_BASE_URL").value_or(net.builtin_base_url); }
  std::int64_t now() const { return unix_now(clock); }
  TokenStore tokens() const { return TokenStore(credentials, clock); }
  TokenStore self_test_tokens() const { return TokenStore(credentials, clock, kSelfTestTokenAccounts); }
  UserCache user_cache() const { return UserCache(folders, clock); }
  ApiCache api_cache() const { return ApiCache(folders, clock); }
};

}  // namespace velkorin::auth
