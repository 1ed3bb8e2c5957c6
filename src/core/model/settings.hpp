#pragma once
// The tracking settings the front end saves, and their JSON form (nine keys in
// declaration order). A default-constructed Settings is the value used when
// nothing was saved.
//
//   serialize_settings(settings) -> compact JSON text
#include <cstdint>
#include <string>

#include "core/json/write.hpp"

namespace velkorin {

struct Settings {
  std::uint64_t screenshot_frequency = 0;  // minutes between screenshots; 0 turns them off
  bool blur_screenshot = false;
  bool call_timeout = false;  // the idle countdown is enabled
  std::uint64_t timeout = 0;
  std::uint64_t shift_length = 480;
  bool video_recording_enabled = false;
  bool organization_video_recording_enabled = false;
  std::string video_recording_chunk_size = "FIVE_MIN";
  std::uint64_t video_recording_chunk_minutes = 5;

  bool operator==(const Settings&) const = default;
};

void write_value(json::Writer& w, const Settings& s);
std::string serialize_settings(const Settings& s);

}  // namespace velkorin
