#include "core/platform/env.hpp"

#include "core/base/utf8.hpp"

namespace velkorin {

std::optional<std::string> Env::get_unicode(std::string_view name) const {
  auto value = get(name);
  if (value && !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace velkorin
