#pragma once
// The service's routes behind the tracking screen: the signed-in user's
// projects and breaks (from the JSON fixtures next to this file) and the
// attendance heartbeat. Each asks for a bearer token, as the service does.
#include "standin/standin.hpp"

namespace velkorin::standin {

void add_tracking_routes(Service& service);

}  // namespace velkorin::standin
