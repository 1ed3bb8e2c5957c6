#pragma once
// The environment variables the program reads at start-up, their built-in
// values and the start-up report.
#include "core/platform/env.hpp"

#include <string>
#include <string_view>

namespace velkorin {

inline constexpr std::string_view kApiBaseUrlVar = "API_BASE_URL";
// Only reported: the front end's copy of the service address.
inline constexpr std::string_view kFrontendApiBaseVar = "VELKORIN_FRONTEND_API_BASE_URL";
inline constexpr std::string_view kNativeMessagingVar = "ENABLE_NATIVE_MESSAGING";
// Only set and reported: nothing filters output by it.
inline constexpr std::string_view kLogFilterVar = "VELKORIN_LOG";
inline constexpr std::string_view kAccessTokenVar = "ACCESS_TOKEN";
// Where the internet and network checks look instead of the build's public sites.
inline constexpr std::string_view kInternetProbesVar = "VELKORIN_INTERNET_PROBES";
inline constexpr std::string_view kNetworkCheckUrlVar = "VELKORIN_NETWORK_CHECK_URL";
// Where the updater reads its manifest instead of the build's download host
// (HTTPS only; what it installs must still carry the built-in key's signature).
inline constexpr std::string_view kUpdateEndpointVar = "VELKORIN_UPDATE_ENDPOINT";

// Sets every missing (or non-Unicode) variable to its built-in value, printing
// a warning for each one it sets.
void apply_env_defaults(Env& env);

// The environment report: values for ordinary variables, only the length for
// anything whose name holds "TOKEN".
std::string environment_report(const Env& env);

}  // namespace velkorin
