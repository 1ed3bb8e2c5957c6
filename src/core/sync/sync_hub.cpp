#include "core/sync/sync_hub.hpp"

#include "core/auth/access_token.hpp"
#include "core/auth/jwt.hpp"
#include "core/auth/token_store.hpp"
#include "core/base/log.hpp"
#include "core/state/app_state.hpp"
#include "core/store/sync_marks.hpp"
#include "core/store/sync_queries.hpp"
#include "core/sync/session_length.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace velkorin::sync {

using namespace std::chrono_literals;

namespace {

constexpr auto kGatePoll = 100ms;
constexpr auto kServiceRequestTimeout = 30s;

std::expected<net::Client, std::string> default_client() {
  return net::Client::create({.timeout = kServiceRequestTimeout, .keep_cookies = true, .user_agent = {}});
}

// A cached token whose expiry claim has passed is no use to send.
bool expired(const std::string& token, std::int64_t now) {
  return auth::has_three_parts(token) && !auth::is_token_valid(token, now);
}

}  // namespace

SyncHub::SyncHub(SyncDeps deps) : deps_(std::move(deps)) {
  if (!deps_.make_client) deps_.make_client = default_client;
}

SyncHub::~SyncHub() {
  std::vector<Worker> threads;
  {
    std::lock_guard lock(threads_mutex_);
    threads.swap(threads_);
  }
  for (auto& w : threads) w.thread.request_stop();
  threads.clear();  // joins
}

void SyncHub::spawn(std::function<void(std::stop_token)> body) {
  std::lock_guard lock(threads_mutex_);
  reap_locked();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  threads_.push_back(
      Worker{.ended = ended, .thread = std::jthread([ended, body = std::move(body)](std::stop_token stop) {
                               struct Mark {
                                 std::atomic<bool>& ended;
                                 ~Mark() { ended = true; }
                               } mark{*ended};
                               body(stop);
                             })});
}

std::size_t SyncHub::live_threads() {
  std::lock_guard lock(threads_mutex_);
  reap_locked();
  return threads_.size();
}

// A thread marked ended has only its return left: joining it does not wait.
void SyncHub::reap_locked() {
  std::erase_if(threads_, [](Worker& w) {
    if (!w.ended->load()) return false;
    w.thread.join();
    return true;
  });
}

bool SyncHub::shutting_down() const { return deps_.state.shutdown_requested.load(); }

std::string SyncHub::folder_text() const {
  auto dir = get_app_data_dir(deps_.folders);
  return dir ? dir->string() : "unknown";
}

PassContext SyncHub::pass_context() const {
  return PassContext{.db = deps_.state.db,
                     .user = deps_.state.user_state,
                     .clock = deps_.state.clock,
                     .zone = deps_.state.zone.get(),
                     .computer_name = deps_.computer_name,
                     .upload_timeout = deps_.upload_timeout,
                     .session_length = [&state = deps_.state](std::string_view session_id) {
                       return session_length(state, session_id);
                     }};
}

void SyncHub::init_sync_service(AppHandle& app) {
  SyncConfig config = sync_config_default(deps_.env, deps_.fallback_base_url);
  auto client = deps_.make_client();
  if (!client) {
    log::err("❌ Failed to initialize sync service: {}\n", client.error());
    const std::string text = fmt::format("Failed to initialize sync service: {}", client.error());
    log::err("📤 Failed to initialize sync service: {}\n", text);
    (void)emit_json(app, "sync-service-error", nlohmann::json(text));
    return;
  }

  const std::string user_id = get_user_context(deps_.state.user_state).user_id;
  const auto last_sync = db::get_last_sync_timestamp(deps_.state.db, user_id);
  const std::int64_t last = last_sync && *last_sync ? **last_sync : 0;
  const auto counts = db::count_sync_rows(deps_.state.db, user_id);
  SyncStats stats;
  stats.total_intervals = counts.total_intervals;
  stats.total_browser_events = counts.total_browser_events;
  stats.total_sessions = counts.total_sessions;
  stats.unsynced_intervals = counts.unsynced_intervals;
  stats.unsynced_browser_events = counts.unsynced_browser_events;
  if (last > 0) stats.last_sync = stats_time_text(Clock::SystemTime{std::chrono::seconds{last}});

  SyncService service{.config = std::make_shared<Guarded<SyncConfig>>(config),
                      .client = std::make_shared<net::Client>(std::move(*client)),
                      .auth_token = std::make_shared<Guarded<std::optional<std::string>>>(),
                      .stats = std::make_shared<Guarded<SyncStats>>(std::move(stats))};

  // start_background_sync_service: the loop gets its own copy of the handles.
  const SyncConfig snapshot = service.config->get();
  if (!snapshot.enabled) {
    log::out("📤 Sync service disabled\n");
  } else if (deps_.periodic_loop) {
    log::out("📤 Starting background sync service...\n");
    spawn([this, service, minutes = snapshot.sync_interval_minutes](std::stop_token stop) {
      sync_service_loop(service, minutes, stop);
    });
  }
  {
    std::unique_lock lock(slot_mutex_);
    sync_service_ = std::move(service);
  }
  log::out("✅ Sync service initialized successfully\n");
  log::out("📤 Sync service started successfully\n");
  (void)emit_json(app, "sync-service-ready", nlohmann::json(true));
}

std::optional<SyncService> SyncHub::service() const {
  std::shared_lock lock(slot_mutex_);
  return sync_service_;
}

bool SyncHub::enter_gate(std::unique_lock<std::mutex>& lock, Gate gate, Clock::SteadyTime deadline,
                         std::stop_token stop) {
  switch (gate) {
    case Gate::Skip: return lock.try_lock();
    case Gate::Wait: lock.lock(); return true;
    case Gate::UntilDeadline: {
      auto& clock = deps_.state.clock;
      while (!lock.try_lock()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.steady_now());
        if (left <= 0ms || !clock.sleep_for(std::min<std::chrono::milliseconds>(left, kGatePoll), stop)) return false;
      }
      return true;
    }
  }
  return false;
}

bool SyncHub::signed_in() const { return !get_user_context(deps_.state.user_state).user_id.empty(); }

void SyncHub::sync_service_loop(SyncService service, std::uint64_t minutes, std::stop_token stop) {
  auto& clock = deps_.state.clock;
  const std::chrono::milliseconds period = std::chrono::minutes(std::max<std::uint64_t>(minutes, 1));
  auto next = clock.steady_now();  // fixed rate: the first tick at once, missed ticks without pause
  for (;;) {
    if (shutting_down()) {
      log::out("📤 Sync service shutting down...\n");
      return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - clock.steady_now());
    if (wait > 0ms && !clock.sleep_for(wait, stop)) return;
    if (stop.stop_requested()) return;
    next += period;
    if (shutting_down()) continue;

    if (!signed_in()) continue;  // nobody's data to deliver, and no token to deliver it with
    const SyncConfig config = service.config->get();
    if (service.stats->with([](const SyncStats& s) { return s.is_syncing; })) continue;
    std::unique_lock gate(pass_gate_, std::defer_lock);
    if (!enter_gate(gate, Gate::Skip, {}, stop)) continue;  // another pass runs: this turn passes
    service.stats->with([](SyncStats& s) { s.is_syncing = true; });
    log::out("📤 Starting sync...\n");

    auto token = service.auth_token->get();
    if (token && expired(*token, auth::unix_now(clock))) token.reset();
    if (!token) {
      auto found = auth::get_access_token(deps_.credentials, deps_.env, clock);
      if (!found) {
        service.stats->with([](SyncStats& s) { s.is_syncing = false; });
        log::err("📤 Sync error: {}\n", found.error());
        continue;
      }
      token = std::move(*found);
      service.auth_token->set(token);
    }

    const PassResult result = sync_with_db_source(pass_context(), config, *service.client, *token);
    // A refused token is not sent again: the next turn looks one up afresh.
    if (result.unauthorized)
      service.auth_token->with([&](std::optional<std::string>& cached) {
        if (cached == token) cached.reset();
      });
    const std::string now_text = stats_time_text(clock.now());
    service.stats->with([&](SyncStats& s) {
      s.is_syncing = false;
      if (result.outcome) s.last_sync = now_text;
      else ++s.sync_errors;
    });
    if (!result.outcome) log::err("📤 Sync error: {}\n", result.outcome.error());
  }
}

std::optional<std::expected<std::string, std::string>> SyncHub::on_demand(Gate gate, Clock::SteadyTime deadline) {
  ++SYNC_IN_FLIGHT;
  struct Lower {
    std::atomic<std::int64_t>& count;
    ~Lower() { --count; }
  } lower{SYNC_IN_FLIGHT};

  const auto service = this->service();
  if (!service) return std::unexpected(std::string("Sync service not initialized"));
  const SyncConfig config = service->config->get();
  auto& clock = deps_.state.clock;
  auto token = auth::get_access_token(deps_.credentials, deps_.env, clock);
  if (!token) return std::unexpected(fmt::format("Failed to get access token: {}", token.error()));

  std::unique_lock lock(pass_gate_, std::defer_lock);
  if (!enter_gate(lock, gate, deadline, {})) {
    if (gate == Gate::Skip) return std::nullopt;
    return std::unexpected(std::string("Another sync pass is still running"));
  }
  const PassResult result = sync_with_db_source(pass_context(), config, *service->client, *token);
  if (!result.outcome) return std::unexpected(result.outcome.error());
  LAST_SYNC_TIME = static_cast<std::int64_t>(unix_seconds_or_zero(clock.now()));
  return "Sync completed";
}

std::expected<std::string, std::string> SyncHub::force_sync_now() { return *on_demand(Gate::Wait); }

namespace {

std::expected<std::string, std::string> print_silent(std::expected<std::string, std::string> result) {
  if (result) log::out("🔄 Silent sync completed: {}\n", *result);
  else log::err("❌ Silent sync failed: {}\n", result.error());
  return result;
}

}  // namespace

std::expected<std::string, std::string> SyncHub::perform_silent_sync() { return print_silent(force_sync_now()); }

std::string SyncHub::start_background_auto_sync() {
  if (auto_sync_running.exchange(true)) return "Auto-sync already running";
  const std::string folder = folder_text();
  log::out("🔄 Starting auto-sync for: {}\n", folder);
  // A loop left from an earlier start ends at its next tick instead of
  // running beside this one.
  const std::uint64_t generation = ++auto_generation_;
  spawn([this, generation](std::stop_token stop) { background_auto_sync_loop(generation, stop); });
  return fmt::format("Background auto-sync started for: {}", folder);
}

std::string SyncHub::stop_background_auto_sync() {
  auto_sync_running = false;
  return "Background auto-sync stopped";
}

// A restored sign-in starts the auto-sync as soon as tracking resumes, which
// can be before start-up has installed the sync service: its pass waits for
// the service instead of failing for want of it.
bool SyncHub::wait_for_service(std::uint64_t generation, std::stop_token stop) {
  while (!service()) {
    if (auto_generation_.load() != generation || !auto_sync_running.load() || shutting_down()) return false;
    if (!deps_.state.clock.sleep_for(kGatePoll, stop)) return false;
  }
  return true;
}

void SyncHub::background_auto_sync_loop(std::uint64_t generation, std::stop_token stop) {
  auto& clock = deps_.state.clock;
  auto next = clock.steady_now();
  for (;;) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - clock.steady_now());
    if (wait > 0ms && !clock.sleep_for(wait, stop)) return;
    if (stop.stop_requested()) return;
    next += deps_.auto_sync_period;
    if (auto_generation_.load() != generation) return;
    if (!auto_sync_running.load() || shutting_down()) {
      auto_sync_running = false;
      log::out("🔄 Auto-sync background task stopped\n");
      return;
    }
    if (SYNC_IN_FLIGHT.load() > 0 || !signed_in()) continue;
    if (!wait_for_service(generation, stop)) continue;  // stopped: the next tick ends the loop
    auto result = on_demand(Gate::Skip);
    if (!result) continue;  // a pass of the periodic loop is running
    const auto outcome = print_silent(std::move(*result));
    if (outcome) log::out("✅ Background auto-sync completed\n");
    else log::err("🔄 Background auto-sync failed: {}\n", outcome.error());
  }
}

std::string SyncHub::prepare_app_shutdown() {
  const std::string folder = folder_text();
  log::out("🔄 Preparing app shutdown for: {} - performing final sync...\n", folder);
  auto_sync_running = false;
  auto& clock = deps_.state.clock;
  const auto deadline = clock.steady_now() + deps_.final_sync_limit;
  while (SYNC_IN_FLIGHT.load() != 0 && clock.steady_now() < deadline) clock.sleep_for(kGatePoll);
  const auto result = print_silent(*on_demand(Gate::UntilDeadline, deadline));
  if (!result) {
    log::err("❌ Final sync failed for {}: {}\n", folder, result.error());
    return "App ready for shutdown (sync failed)";
  }
  log::out("✅ Final sync completed for: {}\n", folder);
  return "App ready for shutdown";
}

std::expected<std::string, std::string> SyncHub::update_sync_config(SyncConfig config) {
  std::shared_lock lock(slot_mutex_);
  if (!sync_service_) return std::unexpected(std::string("Sync service not initialized"));
  sync_service_->config->set(std::move(config));
  return "Configuration updated successfully";
}

std::optional<SyncStats> SyncHub::get_sync_stats() const {
  std::shared_lock lock(slot_mutex_);
  if (!sync_service_) return std::nullopt;
  return sync_service_->stats->get();
}

void SyncHub::set_cached_token(std::optional<std::string> token) {
  std::shared_lock lock(slot_mutex_);
  if (sync_service_) sync_service_->auth_token->set(std::move(token));
}

}  // namespace velkorin::sync
