#include "core/bridge/message_protocol.hpp"

#include "core/json/value_members.hpp"
#include "core/json/write.hpp"
#include "core/model/user_state.hpp"

#include <fmt/format.h>

namespace velkorin::bridge {
namespace {

using json::Writer;

Reply error_reply(std::string_view error) {
  Writer w;
  w.begin_object().field("error", error).end_object();
  return {w.take(), {}};
}

// A browser login names the user the extension believes is signed in. Only
// the program's own signed-in user is taken: any page or process could send
// another id, and a session of that user would collect this user's activity.
Reply reply_login(AppState& state, const json::Value& message, BridgeServices& services) {
  const auto* payload = json::member(message, "payload");
  if (!payload) return error_reply("missing payload");
  const auto user_id = json::text_member(*payload, "user_id");
  const auto user = state.user_state.copy();
  if (!state.login_status || !user || !user_id || *user_id != user->id) {
    Writer w;
    w.begin_object()
        .field("error", "login refused: not the user signed in to the program")
        .field("event", "login_status")
        .field("logged_in", state.login_status.load())
        .end_object();
    return {w.take(), "browser login refused"};
  }
  // A login from the browser side must not cut a session that tracking runs:
  // it starts one only when none is current.
  std::string note = "user logged in via the browser";
  if (state.logger.current_session_id.get().empty() && services.start_session) {
    services.start_session(*user_id);
    note += ", session started";
  }
  Writer w;
  w.begin_object().field("event", "login_status").field("logged_in", true).field("status", "ok").end_object();
  return {w.take(), note};
}

Reply reply_heartbeat(const json::Value& message) {
  Writer w;
  w.begin_object().field("event", "heartbeat_ack").field("status", "ok").key("timestamp");
  if (const auto* when = json::member(message, "when")) json::write_sorted(w, *when);
  else w.integer(0);
  w.end_object();
  return {w.take(), {}};
}

Reply reply_activity(AppState& state, const json::Value& message, BridgeServices& services,
                     Conversation& conversation) {
  Writer w;
  if (!state.is_tracking) {
    w.begin_object()
        .field("message", "Activity logging is currently disabled")
        .field("status", "tracking_not_active")
        .field("tracking", false)
        .end_object();
    return {w.take(), {}};
  }
  std::string note = "no payload";
  if (const auto* payload = json::member(message, "payload")) {
    if (!conversation.stored_events.take(state.clock.steady_now())) {
      auto refused = error_reply(
          fmt::format("too many browser events: at most {} a second per connection", kStoredEventsPerSecond));
      refused.note = "browser event refused: over the rate";
      return refused;
    }
    if (services.record_activity) {
      auto recorded = services.record_activity(*payload);
      if (!recorded) {
        auto refused = error_reply(recorded.error());
        refused.note = "browser event refused";
        return refused;
      }
      note = std::move(*recorded);
    }
  }
  w.begin_object().field("status", "activity_recorded").field("tracking", true).end_object();
  return {w.take(), note};
}

Reply reply_app_connected(AppState& state, const json::Value& message, BridgeServices& services) {
  const auto id = json::text_member(message, "extension_id");
  const auto browser = json::text_member(message, "browser");
  std::string note = "client connected without extension id or browser";
  if (id && browser) {
    if (auto done = services.register_extension(*browser, *id); !done)
      note = fmt::format("failed to auto-register extension: {}", done.error());
    else note = fmt::format("auto-registered extension {} for {}", *id, *browser);
  }
  Writer w;
  w.begin_object()
      .field("event", "initial_status")
      .field("logged_in", state.login_status.load())
      .field("status", "ok")
      .field("tracking", state.is_tracking.load())
      .end_object();
  return {w.take(), note};
}

Reply reply_register(const json::Value& message, BridgeServices& services) {
  const auto id = json::text_member(message, "extension_id");
  const auto browser = json::text_member(message, "browser");
  Writer w;
  if (!id || !browser) {
    w.begin_object()
        .field("error", "Missing browser or extension_id")
        .field("event", "extension_registered")
        .field("success", false)
        .end_object();
    return {w.take(), {}};
  }
  if (auto done = services.register_extension(*browser, *id); !done) {
    w.begin_object()
        .field("error", done.error())
        .field("event", "extension_registered")
        .field("success", false)
        .end_object();
    return {w.take(), {}};
  }
  w.begin_object()
      .field("browser", *browser)
      .field("event", "extension_registered")
      .field("extension_id", *id)
      .field("success", true)
      .end_object();
  return {w.take(), "extension registry updated, manifest regenerated"};
}

Reply reply_for(const std::string& event, const json::Value& message, BridgeServices& services,
                Conversation& conversation) {
  AppState& state = services.state;
  Writer w;
  if (event == "ping") {
    w.begin_object().field("event", "pong").field("reply", "pong").end_object();
  } else if (event == "login") {
    return reply_login(state, message, services);
  } else if (event == "heartbeat") {
    return reply_heartbeat(message);
  } else if (event == "check_login") {
    w.begin_object().field("event", "login_status").field("logged_in", state.login_status.load()).end_object();
  } else if (event == "check_tracking") {
    w.begin_object().field("event", "tracking_status").field("tracking", state.is_tracking.load()).end_object();
  } else if (event == "activity_data") {
    return reply_activity(state, message, services, conversation);
  } else if (event == "app_connected") {
    return reply_app_connected(state, message, services);
  } else if (event == "open_desktop_app") {
    if (services.focus_main_window) services.focus_main_window();
    w.begin_object().field("status", "launched_or_focused").end_object();
  } else if (event == "register_extension") {
    return reply_register(message, services);
  } else {
    w.begin_object().field("received", event).field("status", "ok").end_object();
    return {w.take(), "unknown event"};
  }
  return {w.take(), {}};
}

}  // namespace

std::expected<Reply, std::string> process_message(BridgeServices& services, std::string_view line,
                                                  Conversation& conversation) {
  auto message = json::parse(line);
  if (!message) return std::unexpected(std::move(message.error()));
  if (auto repeated = json::repeated_key(*message))
    return error_reply(fmt::format("key `{}` given more than once", *repeated));
  auto event = json::text_member(*message, "event");
  if (!event) return error_reply("no event field");
  return reply_for(*event, *message, services, conversation);
}

}  // namespace velkorin::bridge
