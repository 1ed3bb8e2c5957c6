#include "core/commands/command_result.hpp"

#include "core/base/utf8.hpp"

#include <exception>

namespace velkorin::commands {

std::expected<std::string, std::string> serialise(const CommandValue& value) {
  try {
    return std::visit(
        [](const auto& v) -> std::expected<std::string, std::string> {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, RawJson>) {
            if (!is_valid_utf8(v.text)) {
              return std::unexpected(std::string("result is not valid UTF-8"));
            }
            return v.text;
          } else {
            return v.dump();
          }
        },
        value);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace velkorin::commands
