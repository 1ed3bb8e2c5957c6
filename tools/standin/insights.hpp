#pragma once
// The stand-in's insight routes: the dashboard, timeline, media and requests
// of the demo user. Every route and range is computed from one source: the
// rows the user sent (`uploads` and the media uploads), and a sample week of
// rows (the fixtures in `fixtures`) on the seven days up to the day before
// the first upload, or up to today before any, so a new user sees a recent
// week and no sample ever stands in for a day of the user's own. A reply that
// holds sample days says "sample": true and lists them in "sampleDays"; sample
// logs, requests and media say "sample": true. Requests filed through the
// forms join the list and are kept with the service's store. The tracking
// screen's projects come from here too: each task's time spent grows with the
// user's own uploaded time on it (the sample week is no one's work).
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
