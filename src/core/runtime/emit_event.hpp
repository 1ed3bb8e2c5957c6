#pragma once
// Events the page may miss: one that cannot be sent is dropped.
#include "core/runtime/app_handle.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace velkorin {

inline void emit_or_drop(AppHandle& app, std::string_view event, const nlohmann::json& payload) {
  (void)emit_json(app, event, payload);
}

}  // namespace velkorin
