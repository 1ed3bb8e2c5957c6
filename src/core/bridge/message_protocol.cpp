#include "core/bridge/message_protocol.hpp"
#include "core/base/log.hpp"

#include "core/bridge/log_text.hpp"
#include "core/json/value_members.hpp"
#include "core/json/write.hpp"

#include <fmt/format.h>

namespace velkorin::bridge {
namespace {

using json::Writer;

std::string error_reply(std::string_view error) {
  Writer w;
  w.begin_object().field("error", error).end_object();
  return w.take();
}

std::string reply_login(AppState& state, const json::Value& message, BridgeServices& services) {
  const auto* payload = json::member(message, "payload");
  if (!payload) return error_reply("missing payload");
  state.LOGIN_STATUS = true;
  // A login from the browser side must not cut a session that tracking runs:
  // it starts one only when none is current.
  if (auto user_id = json::text_member(*payload, "user_id");
      user_id && state.logger.CURRENT_SESSION_ID.get().empty() && services.start_session)
    services.start_session(*user_id);
  log::err("✅ User logged in via connection\n");
  Writer w;
  w.begin_object().field("event", "login_status").field("logged_in", true).field("status", "ok").end_object();
  return w.take();
}

std::string reply_heartbeat(const json::Value& message) {
  log::err("💓 Heartbeat received\n");
  Writer w;
  w.begin_object().field("event", "heartbeat_ack").field("status", "ok").key("timestamp");
  if (const auto* when = json::member(message, "when")) json::write_value(w, *when);
  else w.integer(0);
  w.end_object();
  return w.take();
}

std::string reply_activity(AppState& state, const json::Value& message, BridgeServices& services) {
  Writer w;
  if (!state.IS_TRACKING) {
    log::err("⚠️ Activity ignored - tracking not active\n");
    w.begin_object()
        .field("message", "Activity logging is currently disabled")
        .field("status", "tracking_not_active")
        .field("tracking", false)
        .end_object();
    return w.take();
  }
  if (const auto* payload = json::member(message, "payload")) {
    if (services.record_activity) services.record_activity(*payload);
    log::err("📊 Activity recorded\n");
  }
  w.begin_object().field("status", "activity_recorded").field("tracking", true).end_object();
  return w.take();
}

std::string reply_app_connected(AppState& state, const json::Value& message, BridgeServices& services) {
  log::err("🔗 Client connected\n");
  const auto id = json::text_member(message, "extension_id");
  const auto browser = json::text_member(message, "browser");
  if (id && browser) {
    log::err("🔍 Auto-detected extension ID: {} for browser: {}\n", *id, *browser);
    if (auto done = services.register_extension(*browser, *id); !done)
      log::err("⚠️ Failed to auto-register extension: {}\n", done.error());
    else log::err("✅ Auto-registered/updated extension ID: {} for browser: {}\n", *id, *browser);
  } else {
    log::err("⚠️ No extension ID or browser info in app_connected message\n");
  }
  Writer w;
  w.begin_object()
      .field("event", "initial_status")
      .field("logged_in", state.LOGIN_STATUS.load())
      .field("status", "ok")
      .field("tracking", state.IS_TRACKING.load())
      .end_object();
  return w.take();
}

std::string reply_register(const json::Value& message, BridgeServices& services) {
  log::err("📱 Extension registration request\n");
  const auto id = json::text_member(message, "extension_id");
  const auto browser = json::text_member(message, "browser");
  Writer w;
  if (!id || !browser) {
    w.begin_object()
        .field("error", "Missing browser or extension_id")
        .field("event", "extension_registered")
        .field("success", false)
        .end_object();
    return w.take();
  }
  if (auto done = services.register_extension(*browser, *id); !done) {
    log::err("Failed to register extension: {}\n", done.error());
    w.begin_object()
        .field("error", done.error())
        .field("event", "extension_registered")
        .field("success", false)
        .end_object();
    return w.take();
  }
  log::out("🔄 Extension registry updated, manifest regenerated\n");
  w.begin_object()
      .field("browser", *browser)
      .field("event", "extension_registered")
      .field("extension_id", *id)
      .field("success", true)
      .end_object();
  return w.take();
}

std::string reply_for(const std::string& event, const json::Value& message, BridgeServices& services) {
  AppState& state = services.state;
  Writer w;
  if (event == "ping") {
    log::err("🏓 Responding to ping\n");
    w.begin_object().field("event", "pong").field("reply", "pong").end_object();
  } else if (event == "login") {
    return reply_login(state, message, services);
  } else if (event == "heartbeat") {
    return reply_heartbeat(message);
  } else if (event == "check_login") {
    const bool logged_in = state.LOGIN_STATUS;
    log::err("🔍 Login check - current state: {}\n", logged_in);
    w.begin_object().field("event", "login_status").field("logged_in", logged_in).end_object();
  } else if (event == "check_tracking") {
    const bool tracking = state.IS_TRACKING;
    log::err("🔍 Tracking check - current state: {}\n", tracking);
    w.begin_object().field("event", "tracking_status").field("tracking", tracking).end_object();
  } else if (event == "activity_data") {
    return reply_activity(state, message, services);
  } else if (event == "app_connected") {
    return reply_app_connected(state, message, services);
  } else if (event == "open_desktop_app") {
    log::err("🖥️ Open desktop app request\n");
    if (services.focus_main_window) services.focus_main_window();
    w.begin_object().field("status", "launched_or_focused").end_object();
  } else if (event == "register_extension") {
    return reply_register(message, services);
  } else {
    log::err("❓ Unknown event: {}\n", event);
    w.begin_object().field("received", event).field("status", "ok").end_object();
  }
  return w.take();
}

}  // namespace

std::expected<std::string, std::string> process_message(BridgeServices& services, std::string_view line) {
  auto message = json::parse(line);
  if (!message) return std::unexpected(std::move(message.error()));
  log::err("📨 Processing message: {}\n", without_url_queries(line));
  auto event = json::text_member(*message, "event");
  std::string reply = event ? reply_for(*event, *message, services) : error_reply("no event field");
  log::err("📤 Sending response: {}\n", reply);
  return reply;
}

}  // namespace velkorin::bridge
