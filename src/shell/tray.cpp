#include "shell/tray.hpp"

#include "core/platform/folders.hpp"
#include "core/platform/private_dir.hpp"

#include <libayatana-appindicator/app-indicator.h>

namespace velkorin {

struct Tray::Impl {
  TrayActions actions;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
};

namespace {

void on_item(GtkMenuItem* item, gpointer impl_ptr) {
  auto* impl = static_cast<Tray::Impl*>(impl_ptr);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "velkorin-id"));
  if (!id) return;
  if (std::string_view(id) == "toggle") {
    if (impl->actions.toggle) impl->actions.toggle();
  } else if (impl->actions.menu) {
    impl->actions.menu(id);
  }
}

GtkWidget* add_item(GtkWidget* menu, const char* id, const char* label, bool enabled, Tray::Impl* impl) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_object_set_data(G_OBJECT(item), "velkorin-id", const_cast<char*>(id));
  gtk_widget_set_sensitive(item, enabled);
  g_signal_connect(item, "activate", G_CALLBACK(on_item), impl);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
  return item;
}

}  // namespace

std::expected<std::unique_ptr<Tray>, std::string> Tray::create(const AppContext& context,
                                                               const std::filesystem::path& icon_dir,
                                                               TrayActions actions) {
  auto dir = open_private_dir(icon_dir.parent_path(), icon_dir.filename());
  if (!dir) return std::unexpected(dir.error());
  GBytes* bytes = g_bytes_new(context.icon.data(), context.icon.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4);
  g_bytes_unref(bytes);
  GError* error = nullptr;
  gchar* png = nullptr;
  gsize png_size = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &png, &png_size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::string text = error ? error->message : "cannot write the tray icon";
    if (error) g_error_free(error);
    return std::unexpected(text);
  }
  auto written = write_private_file(*dir, "velkorin-tray.png", std::string_view(png, png_size));
  g_free(png);
  if (!written) return std::unexpected(written.error());

  std::unique_ptr<Tray> tray(new Tray());
  tray->impl_ = new Impl{std::move(actions)};
  auto* impl = tray->impl_;
  impl->menu = gtk_menu_new();
  add_item(impl->menu, "show", "Show", true, impl);
  add_item(impl->menu, "hide", "Hide", true, impl);
  // An ordinary entry with no label that cannot be chosen (not a separator line).
  add_item(impl->menu, "separator", "", false, impl);
  add_item(impl->menu, "quit", "Quit", true, impl);
  // The indicator activates this entry on the icon's secondary click; it is never shown in the menu.
  GtkWidget* toggle = gtk_menu_item_new_with_label("Toggle");
  g_object_set_data(G_OBJECT(toggle), "velkorin-id", const_cast<char*>("toggle"));
  g_signal_connect(toggle, "activate", G_CALLBACK(on_item), impl);
  gtk_menu_shell_append(GTK_MENU_SHELL(impl->menu), toggle);

  impl->indicator = app_indicator_new_with_path(context.identifier.c_str(), "velkorin-tray",
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
  app_indicator_set_status(impl->indicator, APP_INDICATOR_STATUS_ACTIVE);
  app_indicator_set_title(impl->indicator, "Velkorin Desktop App");
  app_indicator_set_menu(impl->indicator, GTK_MENU(impl->menu));
  app_indicator_set_secondary_activate_target(impl->indicator, toggle);
  return tray;
}

Tray::~Tray() {
  if (!impl_) return;
  g_clear_object(&impl_->indicator);
  delete impl_;
}

}  // namespace velkorin
