#include "shell/desktop_notifications.hpp"

#include <libnotify/notify.h>

namespace velkorin {

std::expected<void, std::string> show_desktop_notification(const std::string& app_name, const std::string& title,
                                                           const std::string& body) {
  if (!notify_is_initted() && !notify_init(app_name.c_str())) return std::unexpected("notifications unavailable");
  NotifyNotification* n = notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr);
  GError* error = nullptr;
  const bool shown = notify_notification_show(n, &error);
  g_object_unref(n);
  if (!shown) {
    std::string text = error ? error->message : "notification not shown";
    if (error) g_error_free(error);
    return std::unexpected(text);
  }
  return {};
}

}  // namespace velkorin
