#include "core/update/manifest.hpp"

#include "core/json/read.hpp"

#include <array>
#include <charconv>

namespace velkorin::update {

json::Status read_value(const json::Value& v, PlatformRelease& out) {
  static constexpr std::array fields{json::field<&PlatformRelease::url>("url"),
                                     json::field<&PlatformRelease::signature>("signature")};
  return json::read_record(v, out, "PlatformRelease", fields);
}

json::Status read_value(const json::Value& v, Manifest& out) {
  static constexpr std::array fields{json::field<&Manifest::version>("version"), json::field<&Manifest::notes>("notes"),
                                     json::field<&Manifest::platforms>("platforms")};
  return json::read_record(v, out, "Manifest", fields);
}

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  auto manifest = json::read_text<Manifest>(text);
  if (!manifest) return std::unexpected(manifest.error());
  if (!compare_versions(manifest->version, "0")) return std::unexpected("invalid version '" + manifest->version + "'");
  return manifest;
}

std::string current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

namespace {

std::optional<std::vector<unsigned long>> version_parts(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  std::vector<unsigned long> parts;
  while (true) {
    unsigned long part = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), part);
    if (ec != std::errc{} || end == text.data()) return std::nullopt;
    parts.push_back(part);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return parts;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

}  // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto left = version_parts(a);
  auto right = version_parts(b);
  if (!left || !right) return std::nullopt;
  const auto size = std::max(left->size(), right->size());
  left->resize(size);
  right->resize(size);
  if (*left == *right) return 0;
  return *left < *right ? -1 : 1;
}

}  // namespace velkorin::update
