#pragma once
// The signed-in user's profile on the stand-in service: GET /api/v1/me answers
// the profile of the account whose bearer token comes with the request, and
// PATCH /api/v1/me changes its name and time zone, so a test can see a saved
// setting come back. `screenshot_minutes` is every profile's screenshot
// frequency (0: no screenshots), so a test can have screenshots taken.
#include "standin/standin.hpp"

namespace velkorin::standin {

void add_profile_routes(Service& service, int screenshot_minutes = 0);

}  // namespace velkorin::standin
