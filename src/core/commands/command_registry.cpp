#include "core/commands/command_registry.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace velkorin::commands {

Call::Call(const CommandInfo& info, std::vector<ArgValue> args, AppState& state, AppHandle& app,
           std::string_view window_label)
    : info_(info), args_(std::move(args)), state_(state), app_(app), window_label_(window_label) {}

const ArgValue& Call::value(std::string_view key) const {
  for (std::size_t i = 0; i < info_.args.size() && i < args_.size(); ++i) {
    if (info_.args[i].key == key) return args_[i];
  }
  throw std::logic_error(fmt::format("command {} has no argument {}", info_.name, key));
}

namespace {
template <class T>
const T& as(const ArgValue& value, std::string_view key) {
  if (const auto* v = std::get_if<T>(&value)) return *v;
  throw std::logic_error(fmt::format("argument {} read with the wrong kind", key));
}
}  // namespace

std::uint64_t Call::u64(std::string_view key) const { return as<std::uint64_t>(value(key), key); }
std::int64_t Call::i64(std::string_view key) const { return as<std::int64_t>(value(key), key); }
bool Call::boolean(std::string_view key) const { return as<bool>(value(key), key); }
const std::string& Call::text(std::string_view key) const { return as<std::string>(value(key), key); }

std::optional<std::string> Call::opt_text(std::string_view key) const {
  const auto& v = value(key);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return as<std::string>(v, key);
}

std::optional<std::int64_t> Call::opt_i64(std::string_view key) const {
  const auto& v = value(key);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  return as<std::int64_t>(v, key);
}

const nlohmann::json* Call::record(std::string_view key) const {
  const auto& v = value(key);
  if (std::holds_alternative<std::monostate>(v)) return nullptr;
  return &as<nlohmann::json>(v, key);
}

std::string Call::arg_error(std::string_view key, std::string_view reason) const {
  return invalid_args_text(key, info_.name, reason);
}

CommandRegistry::CommandRegistry() : handlers_(command_table().size()) {}

void CommandRegistry::attach(std::string_view name, Handler handler) {
  const auto* info = find_command(name);
  if (info == nullptr) throw std::invalid_argument(fmt::format("no command named {}", name));
  handlers_[command_index(*info)] = std::move(handler);
}

const Handler* CommandRegistry::handler(const CommandInfo& info) const {
  const auto& h = handlers_[command_index(info)];
  return h ? &h : nullptr;
}

}  // namespace velkorin::commands
