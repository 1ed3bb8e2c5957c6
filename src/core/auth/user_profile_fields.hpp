#pragma once
// The one list of the signed-in user's profile fields, kept in two forms with
// names of their own: UserProfile (the sign-in reply, keys in camelCase, in
// this order) and CachedUser (the offline cache's row, in snake_case, plus the
// cache's own fields). X(profile_name, cache_name). The converters between the
// two forms, the profile's JSON writer and its reader from the service's reply
// are written over it, and each form's member count is checked against it, so
// a field added to one form and not to the list, or to the list and not to a
// form, stops the build.
#include "core/model/record_fields.hpp"

#include <cstddef>

#define VELKORIN_USER_PROFILE_FIELDS(X)          \
  X(userId, user_id)                             \
  X(employeeId, employee_id)                     \
  X(fullName, full_name)                         \
  X(email, email)                                \
  X(userTimezone, user_timezone)                 \
  X(accessLevel, access_level)                   \
  X(organisation, organisation)                  \
  X(organisationId, organisation_id)             \
  X(organisationSettings, organisation_settings) \
  X(videoRecordingSettings, video_recording_settings)

namespace velkorin::auth {

#define VELKORIN_COUNT_FIELD(profile, cache) +1
inline constexpr std::size_t kUserProfileFieldCount = 0 VELKORIN_USER_PROFILE_FIELDS(VELKORIN_COUNT_FIELD);
#undef VELKORIN_COUNT_FIELD

}  // namespace velkorin::auth
