#pragma once
// The sync service's configuration as the front end sends it to
// update_sync_config. Read only, all ten fields required, no defaults here
// (the sync service owns the defaults):
//
//   deserialize_sync_config(value)  object (by key) or ten-element array; its
//                                   auth_method "BearerToken" / "Cookie", or {"Cookie": null}
#include <cstdint>
#include <expected>
#include <string>

#include "core/json/read.hpp"

namespace velkorin {

enum class AuthMethod { BearerToken, Cookie };

struct SyncConfig {
  std::string api_base_url;
  std::string api_endpoint;
  std::uint64_t sync_interval_minutes = 0;
  std::uint64_t batch_size = 0;
  std::uint32_t max_retries = 0;
  std::uint64_t retry_delay_seconds = 0;
  std::int64_t cleanup_days = 0;
  bool enabled = false;
  std::uint64_t parallel_uploads = 0;
  AuthMethod auth_method = AuthMethod::BearerToken;

  bool operator==(const SyncConfig&) const = default;
};

json::Status read_value(const json::Value& v, AuthMethod& out);
json::Status read_value(const json::Value& v, SyncConfig& out);

std::expected<SyncConfig, std::string> deserialize_sync_config(const json::Value& v);
std::expected<SyncConfig, std::string> deserialize_sync_config(const nlohmann::json& v);

}  // namespace velkorin
