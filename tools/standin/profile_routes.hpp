#pragma once
// The signed-in user's profile on the stand-in service: GET /api/v1/me answers
// the profile of the account whose bearer token comes with the request, and
// PATCH /api/v1/me changes its name and time zone, so a test can see a saved
// setting come back. Every profile carries the same tracking settings, so a
// test or the demo can have screenshots taken and the idle time-out run out.
#include "standin/standin.hpp"

namespace velkorin::standin {

struct ProfileSettings {
  int screenshot_minutes = 0;     // 0: no screenshots
  int call_timeout_minutes = 15;  // idleness allowed before tracking stops; 0: never stops
};

void add_profile_routes(Service& service, ProfileSettings settings = {});

// The time zone text the user of `email` saved in the profile, else the one a profile starts with.
std::string profile_timezone(const KeptStore& kept, const std::string& email);

}  // namespace velkorin::standin
