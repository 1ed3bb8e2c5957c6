#pragma once
// Whether the service and the internet can be reached. Every check builds its
// own client and asks afresh; the checks print nothing themselves, and the
// network status prints one line when it differs from the last one printed.
#include "core/auth/auth_context.hpp"
#include "core/auth/auth_records.hpp"

namespace velkorin::auth {

// GET {base}/health within the health time-out; 200-299 and 404 count as reachable.
NetworkStatus check_api_connectivity(const AuthContext& context);
// HEAD on the internet probes in turn; any answer at all means online.
bool check_internet_connectivity(const AuthContext& context);
// The program is online when the service answers its health check, whatever
// the public sites do (networks that block them are common). Only when the
// service does not answer do the internet probes run, to tell "no internet"
// from "service down".
//
// The service's status; when it does not answer and no probe does either,
// "No internet connection".
NetworkStatus get_network_status(const AuthContext& context);
// Whether the service or, when it does not answer, any internet probe answers.
bool is_online(const AuthContext& context);

}  // namespace velkorin::auth
