#pragma once
// The stand-in's insight routes: the dashboard, timeline, media and requests
// of the demo user, read from the JSON fixtures in `fixtures` and dated
// relative to the day asked for, so the screens always show a recent week.
// Requests filed through the forms join the list until the service stops.
#include <filesystem>

#include "standin/standin.hpp"

namespace velkorin::standin {

// Adds the routes for the user with `user_id`; false when a fixture is missing or unreadable.
bool add_insight_routes(Service& service, long user_id, const std::filesystem::path& fixtures);

}  // namespace velkorin::standin
