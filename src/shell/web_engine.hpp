#pragma once
// The web engine shared by both windows: one context (so local storage is
// shared and survives restarts), our embedded pages on a secure custom scheme,
// notifications allowed for our origin, and the settings that keep the web
// process light.
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"
#include "shell/app_context.hpp"
#include "shell/embedded_files.hpp"
#include "shell/read_ahead.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace velkorin {

inline constexpr const char* kScheme = "velkorin";
inline constexpr const char* kOrigin = "velkorin://localhost";

// The address of a window's page ("index.html#/countdown" → velkorin://localhost/index.html#/countdown).
std::string page_url(const std::string& url);
// True for addresses of our own embedded pages.
bool is_local_page(const char* uri);

// Settings the web process reads from its environment when it starts: call
// before any thread starts. A value the user set already is kept.
void prepare_web_process_env(Env& env);

// This process runs no page script: its own script engine only carries the
// pages' messages as values. Call before the first message arrives.
void prepare_own_script_engine();

class WebEngine {
public:
  WebEngine(const AppContext& context, const EmbeddedAssets& assets, const Folders& folders, bool automation);
  ~WebEngine();
  WebEngine(const WebEngine&) = delete;
  WebEngine& operator=(const WebEngine&) = delete;

  // Unpacks the page at `url` (as page_url takes it) and the files it links
  // ahead of the load a view is about to start.
  void read_ahead(const std::string& url);

  WebKitWebContext* context() const { return context_; }
  WebKitSettings* settings() const { return settings_; }
  bool automation() const { return automation_; }

private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);

  const AppContext& app_context_;
  const EmbeddedAssets& assets_;
  ReadAhead read_ahead_;
  bool automation_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
};

}  // namespace velkorin
