#include "core/commands/session_commands.hpp"

#include "core/base/log.hpp"
#include "core/model/user_state.hpp"
#include "core/state/app_state.hpp"
#include "core/totals/daily_totals.hpp"

namespace velkorin::commands {

namespace {

CommandResult set_login_status(Call& call) {
  auto& state = call.state();
  // Signing out ignores any user it is given: a user the program could not
  // read must never keep the previous one signed in.
  if (!call.boolean("value")) {
    reset_daily_counters(state);
    state.user_state.clear();
    state.login_status.store(false);
    log::out("🔓 User logged out — daily counters zeroed\n");
    return ok_null();
  }

  // A program without its store would look signed in and keep nothing.
  if (auto unavailable = store_unavailable(state.db)) return fail(std::move(*unavailable));

  std::optional<User> user;
  if (const auto* record = call.record("user")) {
    auto decoded = deserialize_user(*record);
    if (!decoded) return fail(call.arg_error("user", decoded.error()));
    // An empty token signs in a session that no request can use.
    if (decoded->accessToken && decoded->accessToken->empty())
      return fail(call.arg_error("user", "accessToken is empty"));
    user = std::move(*decoded);
  }
  state.user_state.set(std::move(user));
  state.login_status.store(true);
  // Signing in succeeds even when the day's totals cannot be read (the store
  // may not be open yet); the counters then start from zero and no date, so
  // the next read retries and the new user never sees the previous user's totals.
  if (auto loaded = load_time_tracking_data(state); loaded) {
    log::out("✅ Daily totals loaded for new user\n");
  } else {
    reset_daily_counters(state);
    log::err("⚠️ Failed to load daily totals on login: {}\n", loaded.error().display());
  }
  log::out("🔐 User logged in — daily totals loaded\n");
  return ok_null();
}

// A save the program refuses is said in its log, not only to the page.
CommandResult refused(std::string reason) {
  log::err("⚠️ {}\n", reason);
  return fail(std::move(reason));
}

CommandResult save_current_session_time(Call& call) {
  auto seconds = call.u64("seconds");
  auto break_seconds = call.u64("breakSeconds");
  auto& state = call.state();
  auto day = day_of_save(state, call.opt_text("date"));
  if (!day) return refused(day.error());
  // Two zeros are the front end's new day before it counted a second: the
  // counters move to the new day now. Left holding the day before's total
  // (after a sleep past midnight), the exit's save would keep it there, but
  // the page's next reads would show it as today's.
  if (seconds == 0 && break_seconds == 0) {
    check_date_change(state);
    return ok_null();
  }
  if (seconds > day->longest_seconds || break_seconds > day->longest_seconds)
    return refused(fmt::format("Refused daily time of {}s total, {}s breaks: more than the {}s that {} lasts", seconds,
                               break_seconds, day->longest_seconds, day->date));
  log::out("💾 Saving absolute daily time: {}s total ({}s work + {}s breaks) for {}\n", seconds,
           seconds > break_seconds ? seconds - break_seconds : 0, break_seconds, day->date);
  if (auto saved = save_day_totals(state, day->date, seconds, break_seconds); !saved)
    return fail(saved.error().display());
  log::out("✅ Absolute daily time saved successfully\n");
  return ok_null();
}

// One figure of the day the page names (today when none): a page that counts
// for another day than the program's today is answered for its own.
template <typename Figure>
CommandResult day_seconds(Call& call, Figure figure) {
  auto& state = call.state();
  check_date_change(state);
  auto totals = page_day_totals(state, call.opt_text("date"));
  if (!totals) return fail(totals.error().display());
  return ok_u64(static_cast<std::uint64_t>(figure(*totals)));
}

}  // namespace

void attach_session_commands(CommandRegistry& registry) {
  registry.attach("set_login_status", set_login_status);
  registry.attach("save_current_session_time", save_current_session_time);
  registry.attach("get_today_total_time",
                  [](Call& call) { return day_seconds(call, [](const DayTotals& t) { return t.total_seconds; }); });
  registry.attach("get_today_break_time_cmd",
                  [](Call& call) { return day_seconds(call, [](const DayTotals& t) { return t.break_seconds; }); });
}

}  // namespace velkorin::commands
