#pragma once
// The stand-in's insight routes: the dashboard, timeline, media and requests
// of the demo user. The dashboard, timeline and screenshots are computed from
// what the user sent (`uploads` and the media uploads); the days before the
// first upload show the JSON fixtures in `fixtures` instead, marked
// "sample": true and dated relative to the day asked for, so a new user sees
// a recent week. Requests filed through the forms join the list until the
// service stops.
#include <filesystem>

#include "standin/standin.hpp"

namespace velkorin::standin {

class ActivityUploads;

// Adds the routes for the user with `user_id` (`uploads` must outlive the
// service's use; none: the fixtures alone); false when a fixture is missing
// or unreadable.
bool add_insight_routes(Service& service, long user_id, const std::filesystem::path& fixtures,
                        const ActivityUploads* uploads = nullptr);

}  // namespace velkorin::standin
