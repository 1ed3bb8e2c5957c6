// The media upload endpoint of the stand-in service: takes a multipart form
// with a "file" part from a caller with a bearer token, keeps it (and writes
// it into the media folder when one is set) and answers as the service does.
#include "standin/received_recordings.hpp"
#include "standin/standin.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace velkorin::standin {

namespace {

bool bearer_token_present(const RecordedRequest& r) {
  const auto header = r.header("Authorization");
  constexpr std::string_view prefix = "Bearer ";
  if (header.rfind(prefix, 0) != 0) return false;
  const std::string_view token = std::string_view(header).substr(prefix.size());
  const auto first = token.find('.');
  const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  return first != std::string_view::npos && first > 0 && second != std::string_view::npos && second > first + 1 &&
         second + 1 < token.size();
}

std::string media_type(std::string_view content_type) {
  if (content_type.rfind("image/", 0) == 0) return "image";
  if (content_type.rfind("video/", 0) == 0) return "video";
  return "file";
}

// The last segment of a structured name ("org/user/date/name"), reduced to
// characters that are safe in a file name.
std::string stored_name(std::string_view filename) {
  const auto slash = filename.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? filename : filename.substr(slash + 1));
  for (auto& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  if (name.empty() || name.front() == '.') name.insert(0, "upload");
  return name;
}

// The id after the highest one of the "<id>-<name>" files already in the
// folder: a stand-in started again on the same folder overwrites nothing, so a
// file received by both shows twice.
std::int32_t first_free_id(const std::string& media_dir) {
  std::int32_t highest = 0;
  std::error_code ec;
  if (media_dir.empty()) return 1;
  for (const auto& file : std::filesystem::directory_iterator(media_dir, ec)) {
    const auto name = file.path().filename().string();
    std::int32_t id = 0;
    const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (failed == std::errc() && end != name.data() + name.size() && *end == '-') highest = std::max(highest, id);
  }
  return highest + 1;
}

// A received picture joins what the service keeps, so My Screenshots lists it
// after a restart too.
void keep_screenshot(KeptStore& kept, const RecordedRequest& r, const FormFile& file, std::int64_t number) {
  if (!file.content_type.starts_with("image/") || file.content.empty()) return;
  std::string description;
  for (const auto& part : r.form)
    if (part.name == "description") description = part.content;
  const auto name = "screenshot-" + std::to_string(number) + "-" + stored_name(file.filename);
  if (!kept.put_file(name, file.content)) return;
  kept.append("screenshots", {{"received_at", r.received_at},
                              {"content_type", file.content_type},
                              {"description", description},
                              {"file", name}});
}

}  // namespace

void add_media_upload_route(Service& service, std::string media_dir) {
  auto next_id = std::make_shared<std::atomic<std::int32_t>>(first_free_id(media_dir));
  const auto kept_shots = service.kept().section("screenshots");
  auto next_kept = std::make_shared<std::atomic<std::int64_t>>(kept_shots.is_array() ? kept_shots.size() + 1 : 1);
  const auto kept_videos = service.kept().section("recordings");
  auto next_video = std::make_shared<std::atomic<std::int64_t>>(kept_videos.is_array() ? kept_videos.size() + 1 : 1);
  service.route(
      "POST", "/api/v1/media/upload", [&service, next_id, next_kept, next_video, media_dir](const RecordedRequest& r) {
        if (!bearer_token_present(r)) return Reply::json(401, {{"message", "Unauthorized"}});
        const FormFile* file = nullptr;
        for (const auto& part : r.form)
          if (part.name == "file") file = &part;
        if (file == nullptr || file->filename.empty())
          return Reply::json(400, {{"success", false}, {"message", "A file part is required"}});
        const auto id = next_id->fetch_add(1);
        const auto name = stored_name(file->filename);
        if (!media_dir.empty()) {
          std::filesystem::create_directories(media_dir);
          std::ofstream(std::filesystem::path(media_dir) / (std::to_string(id) + "-" + name), std::ios::binary)
              << file->content;
        }
        if (file->content_type.starts_with("video/"))
          keep_recording(service.kept(), r, *file, next_video->fetch_add(1));
        else keep_screenshot(service.kept(), r, *file, next_kept->fetch_add(1));
        const auto uploaded_at =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        return Reply::json(201, {{"success", true},
                                 {"data",
                                  {{"id", id},
                                   {"url", "http://" + r.header("Host") + "/media/" + std::to_string(id) + "/" + name},
                                   {"type", media_type(file->content_type)},
                                   {"fileName", file->filename},
                                   {"uploadedAt", uploaded_at}}}});
      });
}

}  // namespace velkorin::standin
