// Credential store backed by the Secret Service through libsecret. Entries use
// the generic schema with "service" and "account" attributes so that desktop
// tools (secret-tool lookup service Velkorin account ...) find them too.
#include "core/base/utf8.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/env.hpp"

#include <libsecret/secret.h>

#include <fmt/format.h>
#include <filesystem>
#include <mutex>

namespace velkorin {

namespace {

const SecretSchema kSchema = {"org.freedesktop.Secret.Generic",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// libsecret shares one connection to the service per process; calls are short,
// so they are simply taken one at a time.
std::mutex g_calls;

struct Pending {
  GAsyncResult* result = nullptr;
};

void on_done(GObject*, GAsyncResult* result, gpointer data) {
  static_cast<Pending*>(data)->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean on_tick(gpointer) { return G_SOURCE_REMOVE; }

struct GErrorPtr {
  GError* error = nullptr;
  ~GErrorPtr() {
    if (error) g_error_free(error);
  }
};

// The session bus has to exist already: without one GLib would try to start a
// bus of its own that outlives the program.
bool session_bus_available() {
  const auto& env = process_env();
  if (env.get("DBUS_SESSION_BUS_ADDRESS")) return true;
  const auto runtime = env.get("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && std::filesystem::exists(std::filesystem::path(*runtime) / "bus", ec);
}

CredentialError map_error(const GError* error) {
  if (error->domain == SECRET_ERROR && error->code != SECRET_ERROR_IS_LOCKED)
    return platform_failure_error(error->message);
  return no_storage_access_error(error->message);
}

class SecretServiceStore final : public CredentialStore {
public:
  explicit SecretServiceStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  std::expected<std::string, CredentialError> get(std::string_view service, std::string_view account) override {
    const std::string s(service), a(account);
    GErrorPtr error;
    SecretValue* value = nullptr;
    auto ran = run(
        [&](GCancellable* cancel, Pending* pending) {
          secret_password_lookup(&kSchema, cancel, on_done, pending, "service", s.c_str(), "account", a.c_str(),
                                 nullptr);
        },
        [&](GAsyncResult* result) { value = secret_password_lookup_binary_finish(result, &error.error); });
    if (!ran) return std::unexpected(ran.error());
    if (error.error) return std::unexpected(map_error(error.error));
    if (!value) return std::unexpected(no_entry_error());
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    secret_value_unref(value);
    if (!is_valid_utf8(text)) return std::unexpected(bad_encoding_error());
    return text;
  }

  std::expected<void, CredentialError> set(std::string_view service, std::string_view account,
                                           std::string_view value) override {
    if (auto checked = check_credential_value(value); !checked) return checked;
    const std::string s(service), a(account);
    const auto label = fmt::format("{}: {}", service, account);
    SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    GErrorPtr error;
    gboolean stored = FALSE;
    auto ran = run(
        [&](GCancellable* cancel, Pending* pending) {
          secret_password_store_binary(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret, cancel, on_done,
                                       pending, "service", s.c_str(), "account", a.c_str(), nullptr);
        },
        [&](GAsyncResult* result) { stored = secret_password_store_finish(result, &error.error); });
    secret_value_unref(secret);
    if (!ran) return std::unexpected(ran.error());
    if (error.error) return std::unexpected(map_error(error.error));
    if (!stored) return std::unexpected(platform_failure_error("the secret was not stored"));
    return {};
  }

  std::expected<void, CredentialError> remove(std::string_view service, std::string_view account) override {
    const std::string s(service), a(account);
    GErrorPtr error;
    gboolean removed = FALSE;
    auto ran = run(
        [&](GCancellable* cancel, Pending* pending) {
          secret_password_clear(&kSchema, cancel, on_done, pending, "service", s.c_str(), "account", a.c_str(),
                                nullptr);
        },
        [&](GAsyncResult* result) { removed = secret_password_clear_finish(result, &error.error); });
    if (!ran) return std::unexpected(ran.error());
    if (error.error) return std::unexpected(map_error(error.error));
    if (!removed) return std::unexpected(no_entry_error());
    return {};
  }

private:
  // Starts an asynchronous call on a private main context and turns it until
  // the call completes; past the time-out the call is cancelled.
  template <class Start, class Finish>
  std::expected<void, CredentialError> run(Start start, Finish finish) {
    if (!session_bus_available()) return std::unexpected(no_storage_access_error("no D-Bus session bus"));
    std::lock_guard lock(g_calls);
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancel = g_cancellable_new();
    Pending pending;
    start(cancel, &pending);

    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout_.count()) * 1000;
    bool timed_out = false;
    while (!pending.result) {
      const gint64 left_us = deadline - g_get_monotonic_time();
      if (!timed_out && left_us <= 0) {
        g_cancellable_cancel(cancel);
        timed_out = true;
      }
      GSource* tick = g_timeout_source_new(timed_out ? 100 : static_cast<guint>(std::max<gint64>(left_us / 1000, 1)));
      g_source_set_callback(tick, on_tick, nullptr, nullptr);
      g_source_attach(tick, context);
      g_main_context_iteration(context, TRUE);
      g_source_destroy(tick);
      g_source_unref(tick);
    }
    if (!timed_out) finish(pending.result);
    g_object_unref(pending.result);
    g_object_unref(cancel);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (timed_out) return std::unexpected(no_storage_access_error("timed out waiting for the secret service"));
    return {};
  }

  std::chrono::milliseconds timeout_;
};

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store(std::chrono::milliseconds timeout) {
  return std::make_unique<SecretServiceStore>(timeout);
}

}  // namespace velkorin
