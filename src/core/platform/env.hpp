#pragma once
// The process environment, injected so tests never touch the real one.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velkorin {

class Env {
public:
  virtual ~Env() = default;
  // The variable's value; none when unset.
  virtual std::optional<std::string> get(std::string_view name) const = 0;
  virtual void set(std::string_view name, std::string_view value) = 0;
  virtual void unset(std::string_view name) = 0;

  // The value when it is set and valid UTF-8; none otherwise (the program treats
  // a value that is not valid Unicode as missing).
  std::optional<std::string> get_unicode(std::string_view name) const;
};

// The real process environment.
Env& process_env();

}  // namespace velkorin
