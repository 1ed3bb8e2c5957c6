#include "shell/web_engine.hpp"

#include "core/base/log.hpp"
#include "core/platform/env.hpp"
#include "core/platform/private_dir.hpp"
#include "shell/zone_rules.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <cstring>

namespace velkorin {
namespace {

constexpr guint kWebProcessMemoryLimitMb = 100;
// glibc's starting value, held fixed.
constexpr const char* kMmapThreshold = "glibc.malloc.mmap_threshold=131072";

}  // namespace

std::string page_url(const std::string& url) { return fmt::format("{}/{}", kOrigin, url); }

void prepare_web_process_env(Env& env) {
  // The script engine's compiling tiers pay off for long-running heavy
  // scripts; our page renders a few small components a second, which its
  // interpreter runs at no measurable cost in CPU time. Without them the web
  // process keeps no compiled code, no executable memory and no compiler
  // threads: about 8 MB less private memory while tracking.
  if (!env.get("JSC_useJIT")) env.set("JSC_useJIT", "false");
  // The page's script heap is a few MB: one thread marks it as fast as eight,
  // and the seven helper threads each kept stacks and allocator caches of
  // their own (about 1 MB in all, with no more CPU time).
  if (!env.get("JSC_numberOfGCMarkers")) env.set("JSC_numberOfGCMarkers", "1");
  // The C heap's sliding threshold moves large blocks, once one of them is
  // freed, from their own mappings onto the main heap, which then stays as
  // large as its highest use: 2 to 4 MB of the web process's private memory,
  // differing from run to run. A fixed threshold gives them back when freed.
  // The engine's processes are the only ones we start, and this process has
  // read its own settings already.
  const auto tunables = env.get("GLIBC_TUNABLES");
  if (!tunables || tunables->find("glibc.malloc.mmap_threshold") == std::string::npos)
    env.set("GLIBC_TUNABLES",
            tunables && !tunables->empty() ? fmt::format("{}:{}", *tunables, kMmapThreshold) : kMmapThreshold);
}

void prepare_own_script_engine() {
  // Without the JIT it reserves and keeps no executable memory and starts no
  // compiler threads; the web processes read their own settings.
  jsc_options_set_boolean(JSC_OPTIONS_USE_JIT, FALSE);
}

bool is_local_page(const char* uri) {
  if (!uri) return false;
  const std::string prefix = std::string(kOrigin) + "/";
  return std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

WebEngine::WebEngine(const AppContext& context, const EmbeddedAssets& assets, const Folders& folders, bool automation)
    : app_context_(context),
      assets_(assets),
      read_ahead_(assets, context.content_security_policy),
      automation_(automation) {
  // Our own folders: otherwise WebKit writes under the program name in ~/.cache and ~/.local/share.
  const auto web = folders.app_data() / "webview";
  // The page's storage holds what the signed-in person sees: private folders,
  // made before WebKit fills them.
  for (const char* part : {"webview/data", "webview/cache"}) (void)open_private_dir(folders.app_data(), part);
  // Before the first web process starts: it reads the table once.
  if (auto rules = provide_zone_rules(web, process_env(), embedded_zone_rules()); !rules)
    log::err("⚠️ The web view keeps its own zone rules: {}\n", rules.error());
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", (web / "data").c_str(), "base-cache-directory", (web / "cache").c_str(), nullptr);
  // The web process holds one small app, not a browser's pages: past a third
  // of this limit it drops its caches, past half it also collects and frees
  // what it can, instead of growing towards the machine's memory.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebProcessMemoryLimitMb);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                             "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  webkit_web_context_register_uri_scheme(context_, kScheme, &WebEngine::serve, this, nullptr);
  auto* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  // The front end's notifications are always allowed for our own pages.
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(kOrigin);
  GList* allowed = g_list_append(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(context_, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);

  webkit_web_context_set_automation_allowed(context_, automation);

  settings_ = webkit_settings_new();
  // GPU compositing costs about 75 MB per web process; the front end does not need it.
  webkit_settings_set_hardware_acceleration_policy(settings_, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings_, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings_, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings_, FALSE);
}

void WebEngine::read_ahead(const std::string& url) { read_ahead_.start("/" + url.substr(0, url.find_first_of("?#"))); }

WebEngine::~WebEngine() {
  g_clear_object(&settings_);
  g_clear_object(&context_);
}

void WebEngine::serve(WebKitURISchemeRequest* request, gpointer self_ptr) {
  auto* self = static_cast<WebEngine*>(self_ptr);
  const char* requested = webkit_uri_scheme_request_get_path(request);
  const std::string path = requested ? requested : "";
  auto served = self->read_ahead_.take(path);
  if (!served) served = serve_embedded(self->assets_, path, self->app_context_.content_security_policy);
  if (!served) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s not found", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(served->body.size());
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  if (served->policy) soup_message_headers_append(headers, "Content-Security-Policy", served->policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace velkorin
