#pragma once
// The deferred start-up: the main window is up before the database opens or
// any service starts. One task opens the store, purges malformed rows and
// brings the services up in three phases, telling the page how far it got.
//
// Services join by registering a step in `StartupSteps` from the entry point;
// phases 1 and 2 only start their steps (each on a thread of its own) and
// never wait for them; phase 3 (the sync service) is waited for, since the
// auto-sync started after it needs the service.
#include "core/platform/clock.hpp"
#include "core/platform/env.hpp"
#include "core/runtime/app_handle.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace velkorin {

struct StartupSteps {
  using Step = std::function<void(AppHandle&)>;

  // Opens and migrates the store; the error's display text on failure.
  std::function<std::expected<void, std::string>()> init_db;
  // Deletes intervals without a session id; the number deleted.
  std::function<std::expected<std::uint64_t, std::string>()> delete_malformed_intervals;
  // Stores what a kill left of the open interval, before phase 1 loads the day's totals.
  std::function<void()> recover_open_interval;

  std::vector<Step> phase1;                      // lightweight services
  std::vector<Step> phase2;                      // network services
  std::function<void()> setup_native_messaging;  // phase 2, only with ENABLE_NATIVE_MESSAGING exactly "1"
  std::vector<Step> phase3;                      // the sync service: done before the auto-sync starts
  // Starts the background auto-sync about 3 s after the phases; its outcome text.
  std::function<std::string(AppHandle&)> start_auto_sync;
};

// The whole task, waits included. Runs on the calling thread.
void run_deferred_startup(AppHandle& app, const StartupSteps& steps, Clock& clock, const Env& env);

}  // namespace velkorin
