#pragma once
// The update manifest the release server publishes:
//
//   {"version": "0.5.0", "notes": "…",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<minisign signature, base64>"}}}
//
// and the version order used to tell whether it is newer than ours.
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::update {

struct PlatformRelease {
  std::string url;
  std::string signature;
};

struct Manifest {
  std::string version;
  std::optional<std::string> notes;
  std::map<std::string, PlatformRelease> platforms;
};

std::expected<Manifest, std::string> parse_manifest(std::string_view text);

// The platform key of this build, e.g. "linux-x86_64".
std::string current_platform();

// Dotted numeric versions ("1.2.10", a leading "v" allowed) compared part by
// part; missing parts count as 0. None when either text is not such a version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace velkorin::update
