#include "core/sync/sync_pass.hpp"

#include "core/base/log.hpp"
#include "core/base/utf8.hpp"
#include "core/store/sync_marks.hpp"
#include "core/store/sync_queries.hpp"
#include "core/sync/session_summary.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

namespace velkorin::sync {
namespace {

SummaryContext summary_context(const PassContext& context) {
  return {.user = context.user, .clock = context.clock, .zone = context.zone, .computer_name = context.computer_name};
}

template <class Record>
std::vector<std::string> ids_of(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const auto& r : records) ids.push_back(r.id);
  return ids;
}

std::int64_t latest_time(const SessionSyncPayload& payload) {
  std::int64_t latest = payload.session_summary.start_time;
  for (const auto& i : payload.intervals) latest = std::max(latest, i.timestamp);
  for (const auto& e : payload.browser_events) latest = std::max(latest, e.timestamp);
  return latest;
}

// The first 8 bytes of the id, on a character boundary, without an ellipsis.
std::string_view id_prefix(std::string_view id) {
  if (id.size() <= 8) return id;
  std::size_t cut = 8;
  while (cut > 0 && (static_cast<unsigned char>(id[cut]) & 0xC0) == 0x80) --cut;
  return id.substr(0, cut);
}

std::size_t row_count(const SessionRows& rows) {
  return rows.intervals.size() + rows.browser_events.size() + rows.breaks.size();
}

// The first `n` rows (intervals, then browser events, then breaks) and the rest.
std::pair<SessionRows, SessionRows> split_rows(SessionRows rows, std::size_t n) {
  SessionRows head;
  const auto take = [&n](auto& from, auto& to) {
    const auto k = std::min(n, from.size());
    to.assign(std::make_move_iterator(from.begin()), std::make_move_iterator(from.begin() + static_cast<long>(k)));
    from.erase(from.begin(), from.begin() + static_cast<long>(k));
    n -= k;
  };
  take(rows.intervals, head.intervals);
  take(rows.browser_events, head.browser_events);
  take(rows.breaks, head.breaks);
  return {std::move(head), std::move(rows)};
}

// One session's delivery, in as many parts as its size asks for.
struct Delivery {
  const PassContext& context;
  net::Client& client;
  const std::string& url;
  const std::string& session_id;
  std::string_view token;
  std::size_t limit;
  int parts = 0;
  std::int64_t latest = 0;

  // Sends `rows` whole when the body fits under the limit, else in halves;
  // marks each accepted part at once. The first failure ends the session.
  std::expected<void, UploadFailure> send(SessionRows rows) {
    const std::size_t count = row_count(rows);
    auto payload = build_session_payload(context, session_id, std::move(rows));
    if (count > 1 && serialize_session_sync_payload(payload).size() > limit)
      return send_halves(std::move(payload), count);
    auto uploaded = upload_session_payload(context, client, url, payload, token);
    if (!uploaded && uploaded.error().status == 413 && count > 1) {
      // The service's limit is below ours: halve ours for the rest of the session.
      limit = std::max<std::size_t>(serialize_session_sync_payload(payload).size() / 2, 1);
      return send_halves(std::move(payload), count);
    }
    if (!uploaded) return std::unexpected(std::move(uploaded.error()));
    latest = std::max(latest, *uploaded);
    ++parts;
    mark_session(
        context, session_id,
        SessionRows{std::move(payload.intervals), std::move(payload.browser_events), std::move(payload.breaks)});
    return {};
  }

  std::expected<void, UploadFailure> send_halves(SessionSyncPayload payload, std::size_t count) {
    auto [first, second] = split_rows(
        SessionRows{std::move(payload.intervals), std::move(payload.browser_events), std::move(payload.breaks)},
        count / 2);
    if (auto sent = send(std::move(first)); !sent) return sent;
    return send(std::move(second));
  }
};

}  // namespace

void mark_session(const PassContext& context, const std::string& session_id, const SessionRows& rows) {
  if (auto done = db::mark_intervals_synced(context.db, ids_of(rows.intervals), now_unix_seconds(context.clock)); !done)
    log::err("⚠️ Failed to mark intervals as synced: {}\n", done.error().display());
  if (auto done = db::mark_browser_events_synced(context.db, ids_of(rows.browser_events)); !done)
    log::err("⚠️ Failed to mark browser events as synced: {}\n", done.error().display());
  if (auto done = db::mark_breaks_synced(context.db, ids_of(rows.breaks)); !done)
    log::err("⚠️ Failed to mark breaks as synced: {}\n", done.error().display());
  if (auto done = db::mark_session_summary_synced(context.db, session_id, now_unix_seconds(context.clock)); !done)
    log::err("⚠️ Failed to mark session summary as synced: {}\n", done.error().display());
}

PendingRows read_next_rows(const db::PoolSlot& db, std::string_view user_id, ReadCursors& cursors, bool first) {
  PendingRows pending;
  auto intervals = db::get_unsynced_intervals(db, user_id, kRowsPerPass, cursors.intervals);
  auto events = db::get_unsynced_browser_events(db, user_id, kRowsPerPass, cursors.browser_events);
  cursors.more = false;
  if (intervals) {
    pending.interval_count = static_cast<std::int64_t>(intervals->size());
    if (!intervals->empty())
      cursors.intervals = db::RowCursor{static_cast<std::int64_t>(intervals->back().timestamp), intervals->back().id};
    cursors.more = cursors.more || pending.interval_count == kRowsPerPass;
    for (auto& i : intervals_to_payload(std::move(*intervals)))
      pending.sessions[i.session_id].intervals.push_back(std::move(i));
  }
  if (events) {
    pending.browser_event_count = static_cast<std::int64_t>(events->size());
    if (!events->empty()) cursors.browser_events = db::RowCursor{events->back().timestamp, events->back().id};
    cursors.more = cursors.more || pending.browser_event_count == kRowsPerPass;
    for (auto& e : scale_browser_events(std::move(*events)))
      pending.sessions[e.session_id].browser_events.push_back(std::move(e));
  }
  if (!first) return pending;
  if (auto breaks = db::get_unsynced_breaks(db, user_id)) {
    pending.break_count = static_cast<std::int64_t>(breaks->size());
    for (auto& b : breaks_to_payload(std::move(*breaks))) pending.sessions[b.session_id].breaks.push_back(std::move(b));
  }
  return pending;
}

SessionSyncPayload build_session_payload(const PassContext& context, std::string_view session_id, SessionRows rows) {
  SessionSyncPayload payload;
  const auto summaries = summary_context(context);
  const auto length = context.session_length ? context.session_length(session_id) : std::nullopt;
  payload.session_summary = rows.intervals.empty()
                                ? create_minimal_session_summary(summaries, session_id, rows.browser_events, length)
                                : create_session_summary(summaries, rows.intervals, length);
  payload.intervals = std::move(rows.intervals);
  payload.browser_events = std::move(rows.browser_events);
  payload.breaks = std::move(rows.breaks);
  return payload;
}

std::expected<std::int64_t, UploadFailure> upload_session_payload(const PassContext& context, net::Client& client,
                                                                  const std::string& url,
                                                                  const SessionSyncPayload& payload,
                                                                  std::string_view token) {
  std::string authorization = fmt::format("Bearer {}", token);
  if (!net::is_safe_header_value(authorization))
    return std::unexpected(UploadFailure{"Invalid authorization header: failed to parse header value"});

  net::Request request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"Authorization", std::move(authorization)},
                     {"Content-Type", "application/json"},
                     {"User-Agent", std::string(kUserAgent)}};
  request.body = serialize_session_sync_payload(payload);
  request.timeout = context.upload_timeout;
  const auto size = request.body->size();
  log::out("🔤 Session {} payload size: {:.2f}KB\n", id_prefix(payload.session_summary.session_id),
           static_cast<double>(size) / 1024.0);
  if (size > kLargePayloadBytes)
    log::out("⚠️ Large payload warning: {:.2f}MB\n", static_cast<double>(size) / (1024.0 * 1024.0));

  auto reply = client.send(request);
  if (!reply) return std::unexpected(UploadFailure{fmt::format("HTTP request failed: {}", reply.error().message)});
  if (!reply->ok()) {
    // A reply that is not UTF-8 still reads as text; a long one is cut for the message.
    const std::string body = net::body_excerpt(to_valid_utf8(reply->body));
    const std::string detail = body.empty() ? fmt::format("HTTP {} - No error details", net::status_text(reply->status))
                                            : fmt::format("HTTP {} - {}", net::status_text(reply->status), body);
    return std::unexpected(UploadFailure{
        fmt::format("Upload failed for session {}: {}", short_id(payload.session_summary.session_id), detail),
        reply->status});
  }
  return latest_time(payload);
}

PassResult sync_with_db_source(const PassContext& context, const SyncConfig& config, net::Client& client,
                               std::string_view token) {
  PassResult result;
  log::out("🔤 Starting sync with DB source...\n");
  const std::string user_id = get_user_context(context.user).user_id;
  if (user_id.empty()) {
    log::out("⚠️ No user logged in — skipping sync\n");
    return result;
  }

  auto last_sync = db::get_last_sync_timestamp(context.db, user_id);
  if (!last_sync && last_sync.error().kind == db::DbErrorKind::Config) {
    result.outcome = std::unexpected(last_sync.error().message);
    return result;
  }
  log::out("🔤 Last sync timestamp for user {}: {}\n", user_id, last_sync ? last_sync->value_or(0) : 0);

  ReadCursors cursors;
  PendingRows pending = read_next_rows(context.db, user_id, cursors, true);
  log::out("🔤 Found {} unsynced intervals, {} unsynced browser events, {} unsynced breaks\n", pending.interval_count,
           pending.browser_event_count, pending.break_count);
  if (pending.sessions.empty()) {
    log::out("🔤 No new data to sync\n");
    return result;
  }
  log::out("🔤 Found {} unique sessions to sync\n", pending.sessions.size());

  const std::string url = config.api_base_url + config.api_endpoint;
  int successful = 0;
  int failed = 0;
  std::int64_t latest = 0;
  std::set<std::string> refused;  // left out for the rest of the pass
  for (int page = 1;; ++page) {
    for (auto& [session_id, rows] : pending.sessions) {
      if (session_id.empty()) {
        log::out("⚠️ Skipping data with empty session_id\n");
        continue;
      }
      if (refused.contains(session_id)) continue;
      log::out("🔤 Syncing session {}: {} intervals, {} browser events, {} breaks\n", short_id(session_id),
               rows.intervals.size(), rows.browser_events.size(), rows.breaks.size());
      if (auto consistent = validate_session_consistency(
              session_id, rows.intervals, rows.browser_events,
              build_session_payload(context, session_id, SessionRows{rows.intervals, rows.browser_events, {}})
                  .session_summary);
          !consistent) {
        result.outcome = std::unexpected(consistent.error());
        return result;
      }

      Delivery delivery{.context = context,
                        .client = client,
                        .url = url,
                        .session_id = session_id,
                        .token = token,
                        .limit = context.most_upload_bytes};
      auto sent = delivery.send(std::move(rows));
      if (delivery.parts > 1 || (!sent && delivery.parts > 0))
        log::out("🔤 Session {}: {} parts accepted\n", short_id(session_id), delivery.parts);
      if (delivery.parts > 0) latest = std::max(latest, delivery.latest);
      if (!sent) {
        ++failed;
        refused.insert(session_id);
        if (sent.error().status == 401) result.unauthorized = true;
        log::err("❌ Session {} sync failed: {}\n", short_id(session_id), sent.error().text);
        continue;
      }
      ++successful;
      log::out("✅ Session {} synced successfully\n", short_id(session_id));
      if (successful + failed > 1) context.clock.sleep_for(context.pause_between_sessions);
    }
    // Refused sessions took room in this page: read on past them. A refused
    // token would be refused for every session, so the pass ends there.
    if (refused.empty() || !cursors.more || result.unauthorized || page >= kMostPagesPerPass) break;
    pending = read_next_rows(context.db, user_id, cursors, false);
    if (pending.sessions.empty()) break;
    log::out("🔤 Reading on past {} refused sessions: {} more intervals, {} more browser events\n", refused.size(),
             pending.interval_count, pending.browser_event_count);
  }

  if (latest > 0 && successful > 0) {
    if (auto written = db::set_last_sync_timestamp(context.db, context.user, user_id, latest); !written)
      log::err("⚠️ Failed to update last sync timestamp: {}\n", written.error().display());
    else log::out("✅ Updated last sync timestamp to: {}\n", latest);
    db::purge_old_synced_data(context.db, user_id, now_unix_seconds(context.clock) - kRetentionSeconds);
  }
  log::out("🔤 Sync completed: {} successful, {} failed sessions\n", successful, failed);
  if (failed > 0 && successful == 0)
    result.outcome = std::unexpected(fmt::format("All {} sessions failed to sync", failed));
  return result;
}

}  // namespace velkorin::sync
