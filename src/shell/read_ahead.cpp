#include "shell/read_ahead.hpp"

#include <algorithm>

namespace velkorin {

std::vector<std::string> linked_files(std::string_view html) {
  std::vector<std::string> paths;
  for (std::string_view attribute : {"src=\"", "href=\""}) {
    for (auto at = html.find(attribute); at != std::string_view::npos; at = html.find(attribute, at + 1)) {
      const auto begin = at + attribute.size();
      const auto end = html.find('"', begin);
      if (end == std::string_view::npos) break;
      const std::string_view path = html.substr(begin, end - begin);
      // Only root-relative paths are ours; "//host/…" is another host.
      if (!path.starts_with('/') || path.starts_with("//")) continue;
      if (path.find_first_of("?#") != std::string_view::npos) continue;
      if (!path.ends_with(".js") && !path.ends_with(".css")) continue;
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.emplace_back(path);
    }
  }
  return paths;
}

void ReadAhead::start(const std::string& page_path) {
  if (pending_.contains(page_path)) return;
  // The page is small: unpacked here, it is ready before it is asked for.
  auto page = serve_embedded(assets_, page_path, policy_);
  if (page)
    for (auto& path : linked_files(page->body)) {
      if (pending_.contains(path)) continue;
      auto unpack = [&assets = assets_, &policy = policy_, path] { return serve_embedded(assets, path, policy); };
      pending_.emplace(path, std::async(std::launch::async, std::move(unpack)));
    }
  std::promise<std::optional<ServedFile>> ready;
  ready.set_value(std::move(page));
  pending_.emplace(page_path, ready.get_future());
}

std::optional<ServedFile> ReadAhead::take(std::string_view path) {
  const auto found = pending_.find(path);
  if (found == pending_.end()) return std::nullopt;
  auto file = found->second.get();
  pending_.erase(found);
  return file;
}

}  // namespace velkorin
