#include "core/app/startup.hpp"

#include "core/base/log.hpp"

#include <thread>

namespace velkorin {
namespace {

using namespace std::chrono_literals;

void emit(AppHandle& app, std::string_view event, const nlohmann::json& payload) {
  (void)emit_json(app, event, payload);  // an event that cannot be sent is dropped
}

// A phase never waits for what it starts.
void start_all(AppHandle& app, const std::vector<StartupSteps::Step>& steps) {
  for (const auto& step : steps) std::thread([&app, step] { step(app); }).detach();
}

}  // namespace

void run_deferred_startup(AppHandle& app, const StartupSteps& steps, Clock& clock, const Env& env) {
  clock.sleep_for(100ms);
  log::out("🔧 Starting deferred app initialization...\n");
  log::out("🗄️  Initializing SQLite database...\n");
  if (auto opened = steps.init_db ? steps.init_db() : std::unexpected(std::string("no store configured")); opened) {
    log::out("✅ Database ready\n");
    emit(app, "db-ready", true);
  } else {
    log::err("❌ CRITICAL: Failed to initialise database: {}\n", opened.error());
    log::err("   Signing in and tracking are refused in this run: nothing could be kept.\n");
    emit(app, "db-init-error", opened.error());
  }
  if (steps.delete_malformed_intervals) {
    if (auto deleted = steps.delete_malformed_intervals(); !deleted)
      log::err("⚠️ Failed to clean malformed intervals: {}\n", deleted.error());
    else if (*deleted > 0) log::out("🧹 Deleted {} malformed intervals with empty session_id\n", *deleted);
  }
  if (steps.recover_open_interval) steps.recover_open_interval();
  clock.sleep_for(100ms);

  log::out("📋 Phase 1: Initializing lightweight services...\n");
  start_all(app, steps.phase1);
  emit(app, "app-init-phase", "phase1-complete");
  clock.sleep_for(400ms);

  log::out("📋 Phase 2: Initializing network services...\n");
  start_all(app, steps.phase2);
  clock.sleep_for(500ms);
  if (steps.setup_native_messaging && env.get_unicode("ENABLE_NATIVE_MESSAGING") == "1")
    std::thread(steps.setup_native_messaging).detach();
  emit(app, "app-init-phase", "phase2-complete");
  clock.sleep_for(500ms);

  log::out("🔋 Phase 3: Initializing sync service...\n");
  // The auto-sync's first pass needs the sync service: phase 3 is waited for.
  std::vector<std::thread> phase3;
  for (const auto& step : steps.phase3) phase3.emplace_back([&app, &step] { step(app); });
  for (auto& step : phase3) step.join();
  emit(app, "app-init-phase", "phase3-complete");
  emit(app, "app-initialized", true);
  log::out("✅ All services initialized successfully\n");

  if (steps.start_auto_sync) {
    clock.sleep_for(3s);
    log::out("✅ Auto-sync started: {}\n", steps.start_auto_sync(app));
    emit(app, "auto_sync_started", true);
  }
  log::out("✅ App initialization completed\n");
}

}  // namespace velkorin
