#include "standin/received_recordings.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace velkorin::standin {
namespace {

namespace fs = std::filesystem;

// The recorder's nominal frame rate: a raw stream carries no timing of its own.
constexpr const char* kFrameRate = "30";

std::int64_t integer_at(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

std::string text_at(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out.flush());
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with these arguments (no shell) and waits for it; true when it exits with 0.
bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void keep_recording(KeptStore& kept, const RecordedRequest& r, const FormFile& file, std::int64_t number) {
  if (!file.content_type.starts_with("video/") || file.content.empty()) return;
  const auto name = "recording-" + std::to_string(number) + ".h264";
  if (!kept.put_file(name, file.content)) return;
  kept.append("recordings", {{"received_at", r.received_at}, {"content_type", file.content_type}, {"file", name}});
}

std::vector<ReceivedRecording> received_recordings(const KeptStore& kept) {
  std::vector<ReceivedRecording> out;
  const auto list = kept.section("recordings");
  if (!list.is_array()) return out;
  for (const auto& entry : list) {
    if (!entry.is_object() || text_at(entry, "file").empty()) continue;
    out.push_back({.id = static_cast<std::int64_t>(out.size()) + 1,
                   .received_at = integer_at(entry, "received_at"),
                   .file = text_at(entry, "file")});
  }
  return out;
}

nlohmann::json recording_entry(const ReceivedRecording& recording, const std::string& origin,
                               const std::string& employee_name) {
  return {{"id", recording.id},
          {"url", origin + std::string(kPlayablePath) + "?n=" + std::to_string(recording.id)},
          {"metadata", {{"captureTime", recording.received_at}}},
          {"employee", {{"employeeName", employee_name}}}};
}

std::optional<std::string> playable_recording(KeptStore& kept, std::int64_t id) {
  for (const auto& recording : received_recordings(kept)) {
    if (recording.id != id) continue;
    const auto copy = recording.file + ".mp4";
    if (auto made = kept.file(copy)) return made;
    const auto chunk = kept.file(recording.file);
    auto mp4 = chunk ? mp4_of_h264(*chunk) : std::nullopt;
    if (mp4) (void)kept.put_file(copy, *mp4);
    return mp4;
  }
  return std::nullopt;
}

std::optional<std::string> mp4_of_h264(std::string_view h264) {
  std::string scratch = (fs::temp_directory_path() / "velkorin-standin-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return std::nullopt;
  const fs::path folder = scratch;
  std::optional<std::string> mp4;
  if (write_file(folder / "in.h264", h264) &&
      run({"ffmpeg", "-v", "error", "-y", "-f", "h264", "-framerate", kFrameRate, "-i", (folder / "in.h264").string(),
           "-c", "copy", "-movflags", "+faststart", "-f", "mp4", (folder / "out.mp4").string()}))
    mp4 = read_file(folder / "out.mp4");
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (mp4 && mp4->empty()) mp4.reset();
  return mp4;
}

}  // namespace velkorin::standin
