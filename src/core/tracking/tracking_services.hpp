#pragma once
// What tracking control starts or calls besides the activity logger: the
// screen capture workers and the sync pass. The modules that provide them
// attach them at start-up; until then a tracking run goes without them and
// says so in its log, and the post-stop sync reports the sync as missing.
#include "core/model/settings.hpp"
#include "core/runtime/app_handle.hpp"

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>

namespace velkorin {

class CaptureWorkers {
public:
  virtual ~CaptureWorkers() = default;
  // Thread bodies. Each returns when tracking stops, at shutdown, or as soon
  // as `stop` is requested; `settings` are those the start used.
  virtual void screenshot_loop(AppHandle& app, Settings settings, std::uint32_t session_number,
                               std::stop_token stop) = 0;
  virtual void recording_controller(AppHandle& app, Settings settings, std::uint32_t session_number,
                                    std::stop_token stop) = 0;
  // Closes the chunk being recorded, if any.
  virtual void stop_current_chunk() = 0;
};

class SyncRunner {
public:
  virtual ~SyncRunner() = default;
  // One sync pass: its report text, or the failure text.
  virtual std::expected<std::string, std::string> run_sync_now() = 0;
};

// Either may be absent.
struct TrackingServices {
  CaptureWorkers* capture = nullptr;
  SyncRunner* sync = nullptr;
};

}  // namespace velkorin
