#pragma once
// The two small state files that hold a map of records: "sync_status.json"
// (SyncStatus: session id -> SessionSyncInfo) and "extension_registry.json"
// (ExtensionRegistry: key -> ExtensionConfig). Where they lie and when they are
// rewritten is their owners' business; this is only their JSON form.
//
//   read_sync_status(text) / write_sync_status(status)                 whole file, indented
//   read_extension_registry(text) / write_extension_registry(registry) whole file, indented
//
// Every field is required; a repeated key fails a record, while inside a map the
// later entry replaces the earlier.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "core/json/read.hpp"
#include "core/json/write.hpp"

namespace velkorin {

struct SessionSyncInfo {
  std::int64_t synced_at = 0;
  bool archived = false;
  std::uint64_t intervals_count = 0;
  std::uint64_t browser_events_count = 0;

  bool operator==(const SessionSyncInfo&) const = default;
};

struct SyncStatus {
  std::map<std::string, SessionSyncInfo> synced_sessions;  // keyed by the logger's session id

  bool operator==(const SyncStatus&) const = default;
};

struct ExtensionConfig {
  std::string browser;  // as the extension named it, letter case kept
  std::string extension_id;
  std::uint64_t last_updated = 0;  // Unix seconds

  bool operator==(const ExtensionConfig&) const = default;
};

struct ExtensionRegistry {
  std::map<std::string, ExtensionConfig> extensions;

  bool operator==(const ExtensionRegistry&) const = default;
};

json::Status read_value(const json::Value& v, SessionSyncInfo& out);
json::Status read_value(const json::Value& v, SyncStatus& out);
json::Status read_value(const json::Value& v, ExtensionConfig& out);
json::Status read_value(const json::Value& v, ExtensionRegistry& out);

void write_value(json::Writer& w, const SessionSyncInfo& info);
void write_value(json::Writer& w, const SyncStatus& status);
void write_value(json::Writer& w, const ExtensionConfig& config);
void write_value(json::Writer& w, const ExtensionRegistry& registry);

std::expected<SyncStatus, std::string> read_sync_status(std::string_view text);
std::string write_sync_status(const SyncStatus& status);
std::expected<ExtensionRegistry, std::string> read_extension_registry(std::string_view text);
std::string write_extension_registry(const ExtensionRegistry& registry);

}  // namespace velkorin
