#include "core/state/session_id.hpp"

#include "core/state/app_state.hpp"

#include <fmt/format.h>

namespace velkorin {

std::string format_session_id(date::local_seconds created, std::uint64_t counter, std::string_view uuid) {
  const auto day = date::floor<date::days>(created);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss time{created - day};
  return fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}_{:04}_{}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), counter, uuid.substr(0, 8));
}

std::string generate_session_id(AppState& state) {
  const auto created =
      date::zoned_time{state.zone.get(), date::floor<std::chrono::seconds>(state.clock.now())}.get_local_time();
  const auto counter = state.logger.session_id_counter.fetch_add(1);
  return format_session_id(created, counter, state.new_id());
}

}  // namespace velkorin
