#include "core/logger/session_file_names.hpp"

namespace velkorin {
namespace {

std::string_view strip_trailing(std::string_view text, std::string_view suffix) {
  while (!suffix.empty() && text.ends_with(suffix)) text.remove_suffix(suffix.size());
  return text;
}

}  // namespace

std::optional<std::string> session_id_from_file_name(std::string_view name) {
  for (auto prefix : {kIntervalsPrefix, kBrowserEventsPrefix}) {
    if (name.starts_with(prefix)) return std::string(strip_trailing(name.substr(prefix.size()), ".ndjson"));
  }
  if (name.starts_with(kSummaryPrefix)) {
    while (name.starts_with(kSummaryPrefix)) name.remove_prefix(kSummaryPrefix.size());
    return std::string(strip_trailing(name, ".json"));
  }
  return std::nullopt;
}

}  // namespace velkorin
