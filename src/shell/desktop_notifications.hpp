#pragma once
// Desktop notifications through the session's notification server.
#include <expected>
#include <string>

namespace velkorin {

std::expected<void, std::string> show_desktop_notification(const std::string& app_name, const std::string& title,
                                                           const std::string& body);

}  // namespace velkorin
