#include "core/sync/sync_diagnostics.hpp"

#include "core/auth/access_token.hpp"
#include "core/auth/jwt.hpp"
#include "core/state/app_state.hpp"
#include "core/store/sync_marks.hpp"
#include "core/store/sync_queries.hpp"
#include "core/sync/session_summary.hpp"
#include "core/time/unix_time.hpp"

#include "core/base/utf8.hpp"
#include "core/json/date_time.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <map>
#include <set>

namespace velkorin::sync {
namespace {

const std::string kRule = std::string(42, '=') + "\n\n";
constexpr std::int64_t kPreviewRows = 500;
constexpr std::size_t kPreviewBytes = 300;

// Times a nanosecond clock can hold; beyond them a time has no calendar form here.
bool in_calendar(std::int64_t seconds) { return seconds > -9'223'372'036 && seconds < 9'223'372'036; }

Clock::SystemTime at(std::int64_t seconds) {
  return Clock::SystemTime{std::chrono::duration_cast<Clock::SystemTime::duration>(std::chrono::seconds{seconds})};
}

// The diagnostics go around the service's configuration: the address comes from the environment.
std::string bulk_upload_url(const SyncDeps& deps) {
  return deps.env.get_unicode("API_BASE_URL").value_or(deps.fallback_base_url) + std::string(kBulkUploadEndpoint);
}

std::string user_id_text(const UserState& user) { return get_user_context(user).user_id; }

// The first `bytes` bytes of `text`, cut back to a whole character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

}  // namespace

std::string token_status_report(const SyncHub& hub) {
  const auto& deps = hub.deps();
  std::string out;
  if (auto token = auth::get_legacy_access_token(deps.credentials); !token) {
    out += fmt::format("❌ Keyring token error: {}\n", token.error());
  } else {
    out += fmt::format("✅ Keyring token found (length: {})\n", token->size());
    if (const auto exp = auth::token_expiry(*token)) {
      const std::int64_t now = now_unix_seconds(deps.state.clock);
      if (*exp >= now) out += fmt::format("✅ Token is valid (expires in {} seconds)\n", *exp - now);
      else out += fmt::format("⚠️  Token is EXPIRED (expired {} seconds ago)\n", now - *exp);
    }
  }
  if (auto env_token = deps.env.get_unicode("ACCESS_TOKEN"))
    out += fmt::format("✅ Environment token found (length: {})\n", env_token->size());
  else out += "❌ No environment token\n";
  if (auto token = auth::get_access_token(deps.credentials, deps.env, deps.state.clock))
    out += "\n✅ Main get_access_token() successful";
  else out += fmt::format("\n❌ Main get_access_token() failed: {}", token.error());
  return out;
}

std::string sync_memory_status(const SyncHub& hub) {
  const std::string folder = hub.folder_text();
  const char* mode = folder.find("-Dev") != std::string::npos ? "DEVELOPMENT" : "PRODUCTION";
  const std::int64_t last = hub.LAST_SYNC_TIME.load();
  std::string last_text = "never";
  if (last != 0)
    last_text = in_calendar(last) ? date::format("%Y-%m-%d %H:%M:%S", date::sys_seconds{std::chrono::seconds{last}})
                                  : "unknown";
  return fmt::format(
      "🔍 Sync Memory Status ({}):\n- Environment: {}\n- Data directory: {}\n- Pending syncs: {}\n"
      "- Auto-sync active: {}\n- Last sync: {}\n- Storage backend: SQLite",
      mode, mode, folder, hub.SYNC_IN_FLIGHT.load(), hub.auto_sync_running.load(), last_text);
}

std::string sync_timestamps_report(const SyncHub& hub) {
  const auto& state = hub.deps().state;
  const std::string user_id = user_id_text(state.user_state);
  std::string out = "🔍 SYNC TIMESTAMP DEBUG\n" + kRule;
  out += fmt::format("👤 Current user_id: {}\n\n", user_id);

  auto last = db::get_last_sync_timestamp(state.db, user_id);
  if (!last) out += fmt::format("❌ Error reading last sync: {}\n", last.error().display());
  else if (!*last) out += "📅 No previous sync found (timestamp = 0)\n";
  else {
    out += fmt::format("📅 Last sync timestamp: {}\n", **last);
    out += in_calendar(**last) ? fmt::format("📅 Last sync date: {}\n", stats_time_text(at(**last)))
                               : "❌ Invalid last sync timestamp!\n";
  }

  out += fmt::format("\n⏰ Current timestamp: {}\n", now_unix_seconds(state.clock));
  out += fmt::format("⏰ Current date: {}\n", stats_time_text(state.clock.now()));

  const auto counts = db::count_sync_rows(state.db, user_id);
  out += fmt::format("\n📊 Unsynced intervals in DB: {}\n", counts.unsynced_intervals);
  out += fmt::format("📊 Unsynced browser events in DB: {}\n", counts.unsynced_browser_events);

  if (auto latest = db::latest_unsynced_intervals(state.db, user_id, 3); latest && !latest->empty()) {
    out += "\n📋 Latest 3 unsynced intervals:\n";
    int number = 0;
    for (const auto& row : *latest) {
      if (!in_calendar(row.timestamp)) continue;
      out += fmt::format("  {}. {} - {} ({})\n", ++number, row.timestamp, stats_time_text(at(row.timestamp)),
                         row.application_name);
    }
  }
  out += "\n📋 In-memory queues: removed (DB is source of truth)\n";
  return out;
}

std::string user_context_report(const UserState& user) {
  std::string out = "👤 USER CONTEXT DEBUG\n" + kRule;
  if (const auto signed_in = user.copy()) {
    out += "✅ User logged in:\n";
    out += fmt::format("   - ID: {}\n", signed_in->userId);
    out += fmt::format("   - Email: {}\n", signed_in->email);
    out += fmt::format("   - Org ID: {}\n", signed_in->organisationId);
  } else {
    out += "❌ No user logged in!\n";
    out += "This will cause sync failures because org_id is required.\n";
  }
  return out;
}

std::expected<std::string, std::string> force_sync_now_debug(SyncHub& hub) {
  const auto& state = hub.deps().state;
  std::string out = "🚀 FORCE SYNC DEBUG\n" + kRule + "🔍 Checking preconditions...\n";
  const std::string user_id = user_id_text(state.user_state);
  if (user_id.empty()) return std::unexpected(std::string("Cannot sync without user context"));
  out += fmt::format("✅ User context available (user_id: {})\n", user_id);

  const std::int64_t intervals = db::count_unsynced_session_intervals(state.db, user_id);
  const std::int64_t events = db::count_sync_rows(state.db, user_id).unsynced_browser_events;
  out += fmt::format("✅ Found {} unsynced intervals, {} unsynced browser events\n", intervals, events);
  if (intervals == 0 && events == 0) return out + "⚠️ No data to sync\n";

  out += "\n🚀 Attempting sync...\n";
  auto synced = hub.force_sync_now();
  if (!synced) return std::unexpected(std::move(synced.error()));
  return out + fmt::format("✅ Sync successful: {}\n", *synced);
}

std::string sync_payload_preview(const SyncHub& hub) {
  const auto& deps = hub.deps();
  const auto& state = deps.state;
  std::string out = "🔍 SYNC PAYLOAD DEBUG\n" + kRule + "🔐 Authentication Check:\n";
  auto token = auth::get_access_token(deps.credentials, deps.env, state.clock);
  if (!token) return out + fmt::format("❌ No access token: {}\n", token.error());
  out += fmt::format("✅ Access token found (length: {})\n", token->size());

  const auto user = state.user_state.copy();
  if (!user) return out + "\n❌ No user context\n";
  out += fmt::format("\n👤 User: {} | Org: {} | Email: {}\n", user->userId, user->organisationId, user->email);
  const std::string user_id = std::to_string(user->userId);

  out += "\n📊 Data from DB:\n";
  auto last = db::get_last_sync_timestamp(state.db, user_id);
  const std::int64_t since = last ? last->value_or(0) : 0;
  auto read_intervals = db::get_unsynced_intervals(state.db, user_id, kPreviewRows);
  auto read_events = db::get_unsynced_browser_events(state.db, user_id, kPreviewRows);
  auto intervals =
      read_intervals ? intervals_to_payload(std::move(*read_intervals)) : std::vector<ActivityIntervalData>{};
  auto events = read_events ? scale_browser_events(std::move(*read_events)) : std::vector<BrowserEventData>{};
  out += fmt::format("✅ Read {} unsynced intervals, {} unsynced browser events (since ts {})\n", intervals.size(),
                     events.size(), since);
  if (intervals.empty() && events.empty()) return out + "⚠️ No unsynced data found\n";

  // Only intervals form sessions here; browser events join the sample session.
  std::map<std::string, std::vector<ActivityIntervalData>> sessions;
  for (auto& i : intervals) sessions[i.session_id].push_back(std::move(i));
  out += fmt::format("\n📋 Found {} unique sessions:\n", sessions.size());
  for (const auto& [id, rows] : sessions) out += fmt::format("  Session {}: {} intervals\n", short_id(id), rows.size());

  if (!sessions.empty()) {
    auto& [sample_id, sample] = *sessions.begin();
    SessionRows rows;
    for (auto& e : events)
      if (e.session_id == sample_id) rows.browser_events.push_back(std::move(e));
    rows.intervals = std::move(sample);
    const auto payload = build_session_payload(hub.pass_context(), sample_id, std::move(rows));
    const auto& summary = payload.session_summary;
    out += fmt::format("\n📋 Sample session summary ({}):\n", short_id(sample_id));
    out += fmt::format("✅ Session ID: {}\n", summary.session_id);
    out += fmt::format("✅ User ID: {}\n", summary.user_id ? fmt::format("Some({})", *summary.user_id) : "None");
    out += fmt::format("✅ Org ID: {}\n", summary.org_id);
    out += fmt::format("✅ Total Duration: {}s\n", summary.total_duration);
    out += fmt::format("✅ Intervals Count: {}\n", summary.intervals_count);
    const std::string json = serialize_session_sync_payload(payload);
    out += fmt::format("\n✅ JSON serialization OK ({:.2f}KB)\n", static_cast<double>(json.size()) / 1024.0);
    out += fmt::format("📄 JSON preview:\n{}\n", utf8_prefix(json, kPreviewBytes));
  }

  return out + fmt::format("\n🌐 API URL: {}\n", bulk_upload_url(deps));
}

std::string actual_api_call_report(SyncHub& hub) {
  const auto& deps = hub.deps();
  const auto& state = deps.state;
  std::string out = "🌐 ACTUAL API CALL TEST (SESSION-GROUPED)\n" + kRule;
  auto token = auth::get_access_token(deps.credentials, deps.env, state.clock);
  if (!token) return out + fmt::format("❌ No access token: {}\n", token.error());
  out += fmt::format("✅ Got access token ({})\n", token->size());
  const std::string user_id = user_id_text(state.user_state);
  if (user_id.empty()) return out + "❌ No user logged in — cannot test sync\n";
  out += fmt::format("👤 User ID: {}\n", user_id);

  // No pass may send these rows meanwhile: what is accepted here is marked before a pass reads again.
  const auto no_pass = hub.hold_passes();
  auto read_intervals = db::get_unsynced_intervals(state.db, user_id, kPreviewRows);
  auto read_events = db::get_unsynced_browser_events(state.db, user_id, kPreviewRows);
  auto intervals =
      read_intervals ? intervals_to_payload(std::move(*read_intervals)) : std::vector<ActivityIntervalData>{};
  auto events = read_events ? scale_browser_events(std::move(*read_events)) : std::vector<BrowserEventData>{};
  out += fmt::format("📊 Read {} intervals, {} events from DB\n", intervals.size(), events.size());
  if (intervals.empty() && events.empty()) return out + "⚠️ No data found to sync\n";

  std::map<std::string, SessionRows> sessions;
  for (auto& i : intervals) sessions[i.session_id].intervals.push_back(std::move(i));
  for (auto& e : events) sessions[e.session_id].browser_events.push_back(std::move(e));
  out += "\n🔍 SESSION GROUPING ANALYSIS:\n";
  out += fmt::format("📋 Found {} unique sessions to test:\n", sessions.size());
  int position = 0;
  for (const auto& [id, rows] : sessions)
    out += fmt::format("  {}. Session {}: {} intervals, {} events\n", ++position, short_id(id), rows.intervals.size(),
                       rows.browser_events.size());

  const std::string url = bulk_upload_url(deps);
  out += fmt::format("\n🚀 TESTING SESSIONS (URL: {})\n", url);
  std::int32_t successful = 0;
  std::int32_t failed = 0;
  std::int64_t interval_total = 0;
  std::int64_t event_total = 0;
  const auto context = hub.pass_context();
  auto client = net::Client::create({.timeout = context.upload_timeout});
  position = 0;
  for (auto& [id, rows] : sessions) {
    ++position;
    const bool last = position == static_cast<int>(sessions.size());
    const auto interval_count = rows.intervals.size();
    const auto event_count = rows.browser_events.size();
    out += fmt::format("\n📤 Session {} ({}) - Testing {} intervals, {} events:\n", position, short_id(id),
                       interval_count, event_count);
    auto payload = build_session_payload(context, id, std::move(rows));
    const std::string body = serialize_session_sync_payload(payload);
    out += fmt::format("  📄 Payload size: {:.2f}KB\n", static_cast<double>(body.size()) / 1024.0);
    net::Result reply = std::unexpected(net::Error{});
    if (!client) reply = std::unexpected(net::Error{.message = client.error()});
    else {
      net::Request request;
      request.method = "POST";
      request.url = url;
      request.headers = {{"Authorization", fmt::format("Bearer {}", *token)}, {"Content-Type", "application/json"}};
      request.body = body;
      request.timeout = context.upload_timeout;
      reply = client->send(request);
    }
    if (!reply) {
      out += fmt::format("  ❌ API call failed: {}\n", reply.error().message);
      ++failed;
    } else {
      out += fmt::format("  📡 Response Status: {}\n", net::status_text(reply->status));
      out += fmt::format("  📄 Response: {}\n", net::body_excerpt(to_valid_utf8(reply->body)));
      if (reply->ok()) {
        mark_session(context, id, SessionRows{std::move(payload.intervals), std::move(payload.browser_events), {}});
        out += "  ✅ Session uploaded successfully\n";
        ++successful;
        interval_total += static_cast<std::int64_t>(interval_count);
        event_total += static_cast<std::int64_t>(event_count);
      } else {
        out += "  ❌ Session upload failed\n";
        ++failed;
      }
    }
    if (!last) state.clock.sleep_for(std::chrono::milliseconds(500));
  }

  out += "\n📊 FINAL RESULTS:\n";
  out += fmt::format("  ✅ Successful sessions: {}\n", successful);
  out += fmt::format("  ❌ Failed sessions: {}\n", failed);
  out += fmt::format("  📈 Total intervals processed: {}\n", interval_total);
  out += fmt::format("  🌐 Total events processed: {}\n", event_total);
  if (successful == 0) out += "\n💥 ALL SESSIONS FAILED!\nCheck authentication and session ID consistency.\n";
  else if (failed == 0) out += "\n🎉 ALL SESSIONS UPLOADED SUCCESSFULLY!\n";
  else out += "\n⚠️ PARTIAL SUCCESS - Some sessions failed.\n";
  return out;
}

namespace {

// Marks the connection test's made-up records, which belong to user 0 (no real user).
constexpr const char* kTestIdPrefix = "connection-test-";
constexpr std::int64_t kTestUserId = 0;

// One interval and one browser event of a fresh session, stamped now.
SessionSyncPayload test_payload(const SyncHub& hub, std::int64_t user_id) {
  const auto& state = hub.deps().state;
  const auto now = state.clock.now();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
  const date::time_zone* zone = state.zone.get();
  const std::chrono::seconds offset = zone ? zone->get_info(seconds).offset : std::chrono::seconds{0};
  const json::UtcTime utc = std::chrono::time_point_cast<std::chrono::nanoseconds>(now);

  ActivityIntervalData i;
  i.id = kTestIdPrefix + state.new_id();
  i.session_id = kTestIdPrefix + state.new_id();
  i.user_id = user_id;
  i.device_id = hub.deps().computer_name;
  i.timestamp = now_unix_seconds(state.clock);
  i.local_timestamp = json::format_rfc3339_at_offset(utc, offset);
  i.utc_timestamp = json::format_rfc3339_at_offset(utc, std::chrono::seconds{0});
  i.timezone = utc_offset_hhmm(now, zone);
  i.application_name = "Test Application";
  i.window_title = "Test Window";
  i.activity_type = "productive";
  i.category = "development";
  i.interval_duration = 60;
  i.active_duration = 50;
  i.idle_duration = 10;
  i.keystrokes = 15;
  i.mouse_clicks = 5;
  i.mouse_moves = 20;
  i.window_switches = 1;
  i.focus_score = 0.8;
  i.productivity_score = 0.9;
  i.distraction_level = 0.1;

  BrowserEventData e;
  e.id = kTestIdPrefix + state.new_id();
  e.session_id = i.session_id;
  e.timestamp = i.timestamp;
  e.event_type = "page_view";
  e.url = "https://code.example.org/velkorin/desktop";
  e.domain = "code.example.org";
  e.page_title = "velkorin/desktop: time tracking for the desktop";
  e.duration = 120;
  e.user_agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Safari/537.36";
  e.referrer = "https://www.example.com/";
  e.viewport_width = 1920;
  e.viewport_height = 1080;
  e.scroll_depth = 0.75;
  e.click_count = 3;
  e.form_interactions = 0;

  SessionSyncPayload payload;
  const auto context = hub.pass_context();
  payload.session_summary = create_session_summary(
      {.user = context.user, .clock = context.clock, .zone = context.zone, .computer_name = context.computer_name},
      {i});
  payload.session_summary.user_id = user_id;
  payload.intervals.push_back(std::move(i));
  payload.browser_events.push_back(std::move(e));
  payload.time_tracking = TimeTrackingPayload{};
  return payload;
}

}  // namespace

std::expected<std::string, std::string> api_connection_report(const SyncHub& hub) {
  const auto& deps = hub.deps();
  auto token = auth::get_access_token(deps.credentials, deps.env, deps.state.clock);
  if (!token) return std::unexpected(fmt::format("Failed to get token: {}", token.error()));
  std::string out = fmt::format("✅ Got token (length: {})\n", token->size());
  const std::string url = bulk_upload_url(deps);
  out += fmt::format("\n🔍 Testing sync endpoint with a made-up test session\nURL: {}\n", url);
  const auto payload = test_payload(hub, kTestUserId);
  out += fmt::format("User ID: {} (no real user)\nDevice: {}\n", kTestUserId, deps.computer_name);
  out += fmt::format(
      "\n📦 Test payload includes 1 intervals and 1 browser events, not real activity: their ids and the "
      "session's start with \"{}\" and their user is {}\n\n",
      kTestIdPrefix, kTestUserId);

  auto client = net::Client::create({.timeout = std::chrono::seconds(10)});
  if (!client) return std::unexpected(client.error());
  std::string authorization = fmt::format("Bearer {}", *token);
  if (!net::is_safe_header_value(authorization)) return std::unexpected(std::string("failed to parse header value"));
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Authorization", std::move(authorization)}, {"Content-Type", "application/json"}};
  request.body = serialize_session_sync_payload(payload);
  auto reply = client->send(request);
  if (!reply) return out + fmt::format("\nRequest failed: {}\n", reply.error().message);
  out += fmt::format("\nResponse status: {}\n", net::status_text(reply->status));
  return out + fmt::format("Response body: {}\n", net::body_excerpt(to_valid_utf8(reply->body)));
}

}  // namespace velkorin::sync
