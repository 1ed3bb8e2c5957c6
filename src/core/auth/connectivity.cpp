#include "core/auth/connectivity.hpp"

#include "core/base/log.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>

namespace velkorin::auth {

NetworkStatus check_api_connectivity(const AuthContext& context) {
  log::out("🔍 Checking API connectivity...\n");
  const auto start = context.clock.steady_now();
  const auto url = context.base_url() + "/health";
  auto client = net::Client::create({.timeout = context.net.health_timeout});
  if (!client) return {false, false, std::nullopt, fmt::format("Failed to create HTTP client: {}", client.error())};
  auto reply = client->get(url);
  if (!reply) {
    log::out("❌ API is not reachable: {}\n", reply.error().message);
    return {false, false, std::nullopt, fmt::format("Connection failed: {}", reply.error().message)};
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(context.clock.steady_now() - start);
  const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  // A service without a health route still answers: 404 counts as reachable.
  if (reply->ok() || reply->status == 404) {
    log::out("✅ API is reachable ({}ms)\n", ms);
    return {true, true, ms, std::nullopt};
  }
  log::out("⚠️ API responded with status: {}\n", net::status_text(reply->status));
  return {true, false, ms, fmt::format("API returned status: {}", net::status_text(reply->status))};
}

bool check_internet_connectivity(const AuthContext& context) {
  log::out("🌐 Checking internet connectivity...\n");
  for (const auto& probe : context.net.internet_probes) {
    auto client = net::Client::create({.timeout = context.net.probe_timeout});
    if (!client) continue;
    if (client->head(probe)) {
      log::out("✅ Internet connection detected\n");
      return true;
    }
  }
  log::out("❌ No internet connection detected\n");
  return false;
}

NetworkStatus get_network_status(const AuthContext& context) {
  auto service = check_api_connectivity(context);
  if (service.is_online) return service;
  if (!check_internet_connectivity(context)) return {false, false, std::nullopt, "No internet connection"};
  return service;
}

bool is_online(const AuthContext& context) {
  return check_api_connectivity(context).is_online || check_internet_connectivity(context);
}

}  // namespace velkorin::auth
