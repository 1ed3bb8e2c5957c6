#include "core/auth/connectivity.hpp"

#include "core/base/log.hpp"
#include "core/net/http_client.hpp"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <utility>

namespace velkorin::auth {
namespace {

// The page asks every 30 s: one line when the state changes, none while it holds.
void report_change(const NetworkStatus& status) {
  static std::mutex mutex;
  static std::optional<std::pair<bool, bool>> reported;
  const std::pair state{status.is_online, status.api_reachable};
  std::lock_guard lock(mutex);
  if (reported == state) return;
  reported = state;
  if (!status.is_online) log::out("🌐 Network: offline ({})\n", status.error.value_or("no answer"));
  else if (status.api_reachable) log::out("🌐 Network: online, service reachable\n");
  else log::out("🌐 Network: online, service not reachable ({})\n", status.error.value_or("no answer"));
}

}  // namespace

NetworkStatus check_api_connectivity(const AuthContext& context) {
  const auto start = context.clock.steady_now();
  const auto url = context.base_url() + "/health";
  auto client = net::Client::create({.timeout = context.net.health_timeout});
  if (!client) return {false, false, std::nullopt, fmt::format("Failed to create HTTP client: {}", client.error())};
  auto reply = client->get(url);
  if (!reply) {
    return {false, false, std::nullopt, fmt::format("Connection failed: {}", reply.error().message)};
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(context.clock.steady_now() - start);
  const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  // A service without a health route still answers: 404 counts as reachable.
  if (reply->ok() || reply->status == 404) return {true, true, ms, std::nullopt};
  return {true, false, ms, fmt::format("API returned status: {}", net::status_text(reply->status))};
}

bool check_internet_connectivity(const AuthContext& context) {
  for (const auto& probe : context.net.internet_probes) {
    auto client = net::Client::create({.timeout = context.net.probe_timeout});
    if (!client) continue;
    if (client->head(probe)) return true;
  }
  return false;
}

NetworkStatus get_network_status(const AuthContext& context) {
  auto status = check_api_connectivity(context);
  if (!status.is_online && !check_internet_connectivity(context))
    status = NetworkStatus{false, false, std::nullopt, "No internet connection"};
  report_change(status);
  return status;
}

bool is_online(const AuthContext& context) {
  return check_api_connectivity(context).is_online || check_internet_connectivity(context);
}

}  // namespace velkorin::auth
