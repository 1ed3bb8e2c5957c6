#pragma once
// Scheduled screenshots while tracking runs: every period a pass pictures each
// display on a thread of its own, saves each picture as WebP under
// generated/screenshots/<org>/<user>/<date>/, queues it for upload, keeps the
// first path for the activity logger and tells the page ("screenshot-captured").
#include "core/capture/capture_services.hpp"
#include "core/model/settings.hpp"
#include "core/runtime/app_handle.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace velkorin::capture {

class Screenshots {
public:
  explicit Screenshots(CaptureServices services);
  // Waits for passes still running.
  ~Screenshots();
  Screenshots(const Screenshots&) = delete;
  Screenshots& operator=(const Screenshots&) = delete;

  // The screenshot thread: one pass per `screenshot_frequency` minutes of
  // unpaused tracking, the first one period after it began. It sleeps until
  // the next pass is due, and a pause's end wakes it. Returns when `stop` is
  // requested (the stop and the exit request it), or at its next wake once
  // tracking stopped or shutdown began, after the passes it started have ended.
  void screenshot_loop(AppHandle& app, const Settings& settings, std::uint32_t session_number, std::stop_token stop);

  // One pass (the body of a pass thread): capture, queue, remember, announce.
  void screenshot_task(AppHandle& app, bool blur);
  // Pictures every display, saves and queues the pictures; their paths in the
  // order their displays finished.
  std::vector<std::string> capture_and_queue_screenshots(bool blur);

  // Passes the loop has started so far.
  std::uint64_t passes_started() const { return passes_started_.load(); }

private:
  struct Pass;
  void start_pass(AppHandle& app, bool blur);
  void join_passes(bool finished_only);

  CaptureServices services_;
  std::mutex desktop_mutex_;
  std::mutex passes_mutex_;
  std::vector<std::unique_ptr<Pass>> passes_;
  std::atomic<std::uint64_t> passes_started_{0};
};

}  // namespace velkorin::capture
