#pragma once
// The native end of the page's calls. A page sends {"cmd", "args"}; the
// bridge checks the calling window's grants, then hands the call to one of the
// shell's own operations ("plugin:<name>|<operation>") or to the command
// dispatcher, and answers with one envelope: {"ok":true,"value":…} or
// {"ok":false,"error":…}. The page's script turns a failure into a rejection
// whose value is the plain error text.
#include "shell/access_control.hpp"

#include <expected>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velkorin {

// One call of a program command, as the dispatcher takes it. `reply` may be
// called from any thread, exactly once: ok with the result's JSON text, or
// not ok with the error as a JSON value (text).
struct PageCall {
  std::string window_label;
  std::string command;
  nlohmann::json args;
  std::function<void(bool ok, std::string json)> reply;
};

class PageBridge {
public:
  using CommandSink = std::function<void(PageCall)>;
  using Reply = std::function<void(std::string envelope)>;
  using Operation = std::function<std::expected<nlohmann::json, std::string>(
      const std::string& label, std::string_view operation, const nlohmann::json& args)>;

  PageBridge(const AccessControl& access, CommandSink commands) : access_(access), commands_(std::move(commands)) {}

  // The shell's own operations under "plugin:<name>|<operation>".
  void add_plugin(const std::string& name, std::set<std::string, std::less<>> operations, Operation handler);

  // One message from the page of window `label`. `local_page` says whether
  // that page is one of our embedded pages.
  void handle(const std::string& label, bool local_page, std::string_view message, Reply reply) const;

  static std::string envelope(bool ok, std::string_view json);

private:
  struct Plugin {
    std::set<std::string, std::less<>> operations;
    Operation handler;
  };
  const AccessControl& access_;
  CommandSink commands_;
  std::map<std::string, Plugin, std::less<>> plugins_;
};

}  // namespace velkorin
