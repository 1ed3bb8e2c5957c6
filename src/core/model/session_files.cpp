#include "core/model/session_files.hpp"

namespace velkorin {

json::Status read_value(const json::Value& v, SessionSyncInfo& out) {
  using I = SessionSyncInfo;
  static constexpr std::array fields{
      json::field<&I::synced_at>("synced_at"),
      json::field<&I::archived>("archived"),
      json::field<&I::intervals_count>("intervals_count"),
      json::field<&I::browser_events_count>("browser_events_count"),
  };
  return json::read_record(v, out, "SessionSyncInfo", fields);
}

json::Status read_value(const json::Value& v, SyncStatus& out) {
  static constexpr std::array fields{json::field<&SyncStatus::synced_sessions>("synced_sessions")};
  return json::read_record(v, out, "SyncStatus", fields);
}

json::Status read_value(const json::Value& v, ExtensionConfig& out) {
  using C = ExtensionConfig;
  static constexpr std::array fields{
      json::field<&C::browser>("browser"),
      json::field<&C::extension_id>("extension_id"),
      json::field<&C::last_updated>("last_updated"),
  };
  return json::read_record(v, out, "ExtensionConfig", fields);
}

json::Status read_value(const json::Value& v, ExtensionRegistry& out) {
  static constexpr std::array fields{json::field<&ExtensionRegistry::extensions>("extensions")};
  return json::read_record(v, out, "ExtensionRegistry", fields);
}

void write_value(json::Writer& w, const SessionSyncInfo& info) {
  w.begin_object()
      .field("synced_at", info.synced_at)
      .field("archived", info.archived)
      .field("intervals_count", info.intervals_count)
      .field("browser_events_count", info.browser_events_count)
      .end_object();
}

void write_value(json::Writer& w, const SyncStatus& status) {
  w.begin_object().field("synced_sessions", status.synced_sessions).end_object();
}

void write_value(json::Writer& w, const ExtensionConfig& config) {
  w.begin_object()
      .field("browser", config.browser)
      .field("extension_id", config.extension_id)
      .field("last_updated", config.last_updated)
      .end_object();
}

void write_value(json::Writer& w, const ExtensionRegistry& registry) {
  w.begin_object().field("extensions", registry.extensions).end_object();
}

std::expected<SyncStatus, std::string> read_sync_status(std::string_view text) {
  return json::read_text<SyncStatus>(text);
}

std::string write_sync_status(const SyncStatus& status) { return json::to_json_text(status, json::Layout::Indented); }

std::expected<ExtensionRegistry, std::string> read_extension_registry(std::string_view text) {
  return json::read_text<ExtensionRegistry>(text);
}

std::string write_extension_registry(const ExtensionRegistry& registry) {
  return json::to_json_text(registry, json::Layout::Indented);
}

}  // namespace velkorin
