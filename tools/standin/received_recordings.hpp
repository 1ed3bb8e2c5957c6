#pragma once
// The screen recordings the stand-in service received through the media upload:
// kept as the raw H.264 chunks the program sent, listed among the user's
// recordings, and served in a form a web page plays (the stream put into an
// MP4 container, as a real service serves its own playable copy).
#include "standin/kept_store.hpp"
#include "standin/standin.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velkorin::standin {

struct ReceivedRecording {
  std::int64_t id = 0;           // 1, 2, … in the order received
  std::int64_t received_at = 0;  // Unix seconds
  std::string file{};            // the kept chunk's name
};

// Keeps an uploaded video part; `number` makes its kept name unique.
void keep_recording(KeptStore& kept, const RecordedRequest& r, const FormFile& file, std::int64_t number);

// The recordings kept, oldest first.
std::vector<ReceivedRecording> received_recordings(const KeptStore& kept);

// The recordings list's entry for one received recording; `origin` is the
// service's own ("http://host:port"), where its playable copy is served.
nlohmann::json recording_entry(const ReceivedRecording& recording, const std::string& origin,
                               const std::string& employee_name);

// The path and query parameter its playable copy is served under.
inline constexpr std::string_view kPlayablePath = "/media/files/recording.mp4";

// The MP4 copy of a kept recording (made once, then kept beside it), or
// nothing when there is no such recording or it cannot be converted.
std::optional<std::string> playable_recording(KeptStore& kept, std::int64_t id);

// A raw Annex-B H.264 stream at the program's 30 frames a second, copied
// unchanged into an MP4 container (ffmpeg, no re-encoding).
std::optional<std::string> mp4_of_h264(std::string_view h264);

}  // namespace velkorin::standin
