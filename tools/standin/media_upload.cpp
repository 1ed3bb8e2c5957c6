// The media upload endpoint of the stand-in service: takes a multipart form
// with a "file" part from a caller with a bearer token, keeps it (and writes
// it into the media folder when one is set) and answers as the service does.
//
// Like a real service it holds each file once by the name it is sent under: a
// file sent again under its name (the client was stopped between the
// service's answer and its own mark) gets the first answer again, is stored
// no second time and counts as a repeat. What it received is kept across
// restarts (the service's KeptStore) and listed for the tests in another
// process:
//
//   GET /standin/media   {"received": [{"fileName": "…", "id": N, "at": Unix milliseconds,
//                                       "repeat": false for the first time, true for one sent again}, …]}
#include "standin/received_recordings.hpp"
#include "standin/standin.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The files held, by the name each was first sent under, and every upload received.
struct HeldMedia {
  std::mutex mutex;
  std::map<std::string, nlohmann::json> first;  // the first receipt of each name
  nlohmann::json received = nlohmann::json::array();
  std::int32_t highest_id = 0;

  // What an earlier run received, as it kept it.
  void restore(const nlohmann::json& kept) {
    if (!kept.is_array()) return;
    for (const auto& receipt : kept) {
      if (!receipt.is_object() || !receipt.contains("fileName") || !receipt["fileName"].is_string() ||
          !receipt.contains("id") || !receipt["id"].is_number_integer())
        continue;
      received.push_back(receipt);
      highest_id = std::max(highest_id, receipt["id"].get<std::int32_t>());
      const bool original = !receipt.value("repeat", false) && receipt.contains("stored") &&
                            receipt["stored"].is_string() && receipt.contains("type") && receipt["type"].is_string();
      if (original) first.try_emplace(receipt["fileName"].get<std::string>(), receipt);
    }
  }
};

Reply upload_reply(const RecordedRequest& r, const nlohmann::json& receipt) {
  const auto id = receipt["id"].get<std::int32_t>();
  return Reply::json(201, {{"success", true},
                           {"data",
                            {{"id", id},
                             {"url", "http://" + r.header("Host") + "/media/" + std::to_string(id) + "/" +
                                         receipt["stored"].get<std::string>()},
                             {"type", receipt["type"]},
                             {"fileName", receipt["fileName"]},
                             {"uploadedAt", receipt["at"]}}}});
}

}  // namespace

void add_media_upload_route(Service& service, std::string media_dir) {
  auto held = std::make_shared<HeldMedia>();
  held->restore(service.kept().section("media"));
  service.route("GET", "/standin/media", [held](const RecordedRequest&) {
    std::lock_guard lock(held->mutex);
    return Reply::json(200, {{"received", held->received}});
  });
  auto next_id = std::make_shared<std::atomic<std::int32_t>>(std::max(first_free_id(media_dir), held->highest_id + 1));
  const auto kept_shots = service.kept().section("screenshots");
  auto next_kept = std::make_shared<std::atomic<std::int64_t>>(kept_shots.is_array() ? kept_shots.size() + 1 : 1);
  const auto kept_videos = service.kept().section("recordings");
  auto next_video = std::make_shared<std::atomic<std::int64_t>>(kept_videos.is_array() ? kept_videos.size() + 1 : 1);
  service.route(
      "POST", "/api/v1/media/upload",
      [&service, held, next_id, next_kept, next_video, media_dir](const RecordedRequest& r) {
        if (!bearer_token_present(r)) return Reply::json(401, {{"message", "Unauthorized"}});
        const FormFile* file = nullptr;
        for (const auto& part : r.form)
          if (part.name == "file") file = &part;
        if (file == nullptr || file->filename.empty())
          return Reply::json(400, {{"success", false}, {"message", "A file part is required"}});
        std::lock_guard lock(held->mutex);
        if (const auto again = held->first.find(file->filename); again != held->first.end()) {
          auto repeat = nlohmann::json{
              {"fileName", file->filename}, {"id", again->second["id"]}, {"at", now_ms()}, {"repeat", true}};
          service.kept().append("media", repeat);
          held->received.push_back(std::move(repeat));
          return upload_reply(r, again->second);
        }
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
        auto receipt = nlohmann::json{{"fileName", file->filename},
                                      {"id", id},
                                      {"at", now_ms()},
                                      {"repeat", false},
                                      {"stored", name},
                                      {"type", media_type(file->content_type)}};
        service.kept().append("media", receipt);
        held->first.emplace(file->filename, receipt);
        held->received.push_back(receipt);
        return upload_reply(r, receipt);
      });
}

}  // namespace velkorin::standin
