#pragma once
// The service's routes behind the tracking screen: the signed-in user's
// breaks (from the JSON fixtures next to this file) and the attendance
// heartbeat. Each asks for a bearer token, as the service does. The projects,
// whose time spent grows with the user's uploads, are served with the insight
// screens (insights.hpp).
#include "standin/standin.hpp"

namespace velkorin::standin {

void add_tracking_routes(Service& service);

}  // namespace velkorin::standin
