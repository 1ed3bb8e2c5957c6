// One received line through the bridge's message layer and, while tracking,
// the browser-event recorder (no store open: the insert fails and is reported).
#include "core/bridge/browser_events.hpp"
#include "core/bridge/extension_registry.hpp"
#include "core/bridge/message_protocol.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkorin;
  static db::PoolSlot db;  // never opened: inserts fail and are logged
  static AppState state{system_clock(), nullptr, db};
  static bridge::BridgeServices services{
      .state = state,
      .start_session = [](std::string) {},
      .record_activity = [](const json::Value& payload) { return bridge::handle_browser_event(state, payload); },
      .register_extension = [](std::string_view browser,
                               std::string_view id) { return bridge::check_extension(browser, id); },
      .focus_main_window = [] {},
  };
  state.is_tracking = size % 2 == 0;
  state.logger.current_session_id.set(size % 3 == 0 ? "" : "fuzz-session");
  static bridge::Conversation conversation;
  (void)bridge::process_message(services, std::string_view(reinterpret_cast<const char*>(data), size), conversation);
  return 0;
}
