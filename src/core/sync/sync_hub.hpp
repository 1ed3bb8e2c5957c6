#pragma once
// The sync service of the process: the service record (configuration, HTTP
// client, cached token, statistics) published once the deferred start-up
// creates it, the periodic loop, the on-demand syncs, the background
// auto-sync, and the final sync before shutdown.
//
// One pass runs at a time in the whole process. The periodic and auto-sync
// loops skip their turn while another pass runs; on-demand syncs wait for it;
// the final sync waits only until its deadline.
#include "core/base/guarded.hpp"
#include "core/model/sync_config.hpp"
#include "core/net/http_client.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"
#include "core/runtime/app_handle.hpp"
#include "core/sync/sync_pass.hpp"
#include "core/sync/sync_records.hpp"
#include "core/tracking/tracking_services.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace velkorin {
struct AppState;
}

namespace velkorin::sync {

// Copies share the same configuration, client, token and statistics.
struct SyncService {
  std::shared_ptr<Guarded<SyncConfig>> config;
  std::shared_ptr<net::Client> client;
  std::shared_ptr<Guarded<std::optional<std::string>>> auth_token;
  std::shared_ptr<Guarded<SyncStats>> stats;
};

struct SyncDeps {
  AppState& state;  // store, signed-in user, clock, local zone, shutdown_requested
  CredentialStore& credentials;
  const Env& env;
  Folders folders;
  std::string computer_name;
  // The base URL when API_BASE_URL is unset or not valid text.
  std::string fallback_base_url = VELKORIN_DEVELOPMENT_ORIGIN;
  std::chrono::milliseconds upload_timeout{60'000};
  std::chrono::milliseconds auto_sync_period{600'000};
  std::chrono::milliseconds final_sync_limit{5'000};
  // Tests that drive every pass themselves turn the periodic loop off.
  bool periodic_loop = true;
  // Builds the service's client (30 s per request, cookies kept); tests may replace it.
  std::function<std::expected<net::Client, std::string>()> make_client;
};

class SyncHub final : public SyncRunner {
public:
  explicit SyncHub(SyncDeps deps);
  // Stops the loops and waits for every thread of its own.
  ~SyncHub() override;
  SyncHub(const SyncHub&) = delete;
  SyncHub& operator=(const SyncHub&) = delete;

  // Creates the service once (the deferred start-up's phase 3), starts the
  // periodic loop when enabled and tells the page ("sync-service-ready" or
  // "sync-service-error").
  void init_sync_service(AppHandle& app);
  std::optional<SyncService> service() const;

  // force_sync_now: one pass with a freshly looked-up token, after any pass
  // under way. "Sync completed", "Sync service not initialized", "Failed to get
  // access token: {}" or the pass's error.
  std::expected<std::string, std::string> force_sync_now();
  std::expected<std::string, std::string> run_sync_now() override { return force_sync_now(); }
  // The same, with its outcome printed.
  std::expected<std::string, std::string> perform_silent_sync();

  // Commands; each answers a success text.
  std::string start_background_auto_sync();
  std::string stop_background_auto_sync();
  // Stops the auto-sync, lets a running sync finish (5 s at most) and runs one
  // final sync that gives up at the same bound. "App ready for shutdown" or
  // "App ready for shutdown (sync failed)".
  std::string prepare_app_shutdown();

  std::expected<std::string, std::string> update_sync_config(SyncConfig config);
  // None before the service exists.
  std::optional<SyncStats> get_sync_stats() const;
  // The cached token of the service, when it exists.
  void set_cached_token(std::optional<std::string> token);

  // Holds off every other pass while the caller sends rows of its own.
  std::unique_lock<std::mutex> hold_passes() { return std::unique_lock(pass_gate_); }

  // Runs `body` on a thread this hub waits for when it goes away. Threads
  // whose body has ended are joined and dropped here, so restarts of the
  // auto-sync and final syncs leave nothing behind.
  void spawn(std::function<void(std::stop_token)> body);
  // The threads still held (finished ones are joined and dropped first).
  std::size_t live_threads();

  const SyncDeps& deps() const { return deps_; }
  // What a pass of this hub reads: its store, user, clock, zone and machine name.
  PassContext pass_context() const;
  // The application-data folder as text, or "unknown".
  std::string folder_text() const;

  std::atomic<std::int64_t> SYNC_IN_FLIGHT{0};
  std::atomic<std::int64_t> LAST_SYNC_TIME{0};
  std::atomic<bool> auto_sync_running{false};

private:
  enum class Gate { Skip, Wait, UntilDeadline };

  // One on-demand sync; none when skipped because a pass was running.
  std::optional<std::expected<std::string, std::string>> on_demand(Gate gate, Clock::SteadyTime deadline = {});
  bool enter_gate(std::unique_lock<std::mutex>& lock, Gate gate, Clock::SteadyTime deadline, std::stop_token stop);
  void sync_service_loop(SyncService service, std::uint64_t minutes, std::stop_token stop);
  void background_auto_sync_loop(std::uint64_t generation, std::stop_token stop);
  bool shutting_down() const;
  bool wait_for_service(std::uint64_t generation, std::stop_token stop);  // false: stopped or superseded first
  bool signed_in() const;  // a user is signed in: the periodic passes have data and a token

  SyncDeps deps_;
  mutable std::shared_mutex slot_mutex_;
  std::optional<SyncService> sync_service_;
  std::mutex pass_gate_;
  std::atomic<std::uint64_t> auto_generation_{0};
  struct Worker {
    std::shared_ptr<std::atomic<bool>> ended;
    std::jthread thread;
  };
  void reap_locked();

  std::mutex threads_mutex_;
  std::vector<Worker> threads_;
};

}  // namespace velkorin::sync
