#pragma once
// Which window may call what. Every page call passes this check before
// anything runs: the program's own commands and the shell's operations alike.
// Decided by the label of the web view that sent the call (never by anything
// the page says) and only for our own embedded pages.
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

// The key under which a page calls one of the shell's own operations.
std::string plugin_key(std::string_view plugin, std::string_view operation);

class AccessControl {
public:
  // The shell's operations by the program's two capabilities (one for "main"
  // alone, one shared by "main" and "countdown"), and each of the program's
  // own commands to the windows the command table names for it.
  static AccessControl standard();

  // Allowed, or the refusal text "Command {} not allowed by ACL".
  std::expected<void, std::string> check(std::string_view key, std::string_view window_label, bool local_page) const;

  // One entry (a list of window labels) per capability and permission granting the key.
  const std::map<std::string, std::vector<std::vector<std::string>>, std::less<>>& grants() const { return grants_; }

private:
  void grant(const std::vector<std::string>& labels, const std::vector<std::string>& keys);
  std::map<std::string, std::vector<std::vector<std::string>>, std::less<>> grants_;
};

}  // namespace velkorin
