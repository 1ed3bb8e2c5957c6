#include "core/model/sync_config.hpp"

#include "core/json/unit_enum.hpp"

namespace velkorin {

json::Status read_value(const json::Value& v, AuthMethod& out) {
  static constexpr std::array<json::EnumName<AuthMethod>, 2> names{{
      {"BearerToken", AuthMethod::BearerToken},
      {"Cookie", AuthMethod::Cookie},
  }};
  return json::read_unit_enum(v, out, "AuthMethod", names);
}

json::Status read_value(const json::Value& v, SyncConfig& out) {
  using C = SyncConfig;
  static constexpr std::array fields{
      json::field<&C::api_base_url>("api_base_url"),
      json::field<&C::api_endpoint>("api_endpoint"),
      json::field<&C::sync_interval_minutes>("sync_interval_minutes"),
      json::field<&C::batch_size>("batch_size"),
      json::field<&C::max_retries>("max_retries"),
      json::field<&C::retry_delay_seconds>("retry_delay_seconds"),
      json::field<&C::cleanup_days>("cleanup_days"),
      json::field<&C::enabled>("enabled"),
      json::field<&C::parallel_uploads>("parallel_uploads"),
      json::field<&C::auth_method>("auth_method"),
  };
  return json::read_record(v, out, "SyncConfig", fields);
}

std::expected<SyncConfig, std::string> deserialize_sync_config(const json::Value& v) {
  return json::read_as<SyncConfig>(v);
}

std::expected<SyncConfig, std::string> deserialize_sync_config(const nlohmann::json& v) {
  return json::read_as<SyncConfig>(v);
}

}  // namespace velkorin
