#include "core/auth/auth_context.hpp"

#include "core/runtime/environment.hpp"

#include <sstream>

namespace velkorin::auth {

NetSettings net_settings(const Env& env) {
  NetSettings net;
  if (const auto probes = env.get_unicode(kInternetProbesVar)) {
    std::istringstream words(*probes);
    std::vector<std::string> addresses;
    for (std::string address; words >> address;) addresses.push_back(address);
    if (!addresses.empty()) net.internet_probes = std::move(addresses);
  }
  if (const auto check = env.get_unicode(kNetworkCheckUrlVar); check && !check->empty()) net.network_check_url = *check;
  return net;
}

}  // namespace velkorin::auth
