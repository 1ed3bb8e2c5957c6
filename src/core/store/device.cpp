#include "core/store/device.hpp"

#include "core/base/random_id.hpp"
#include "core/base/utf8.hpp"
#include "core/platform/files.hpp"
#include "core/platform/private_dir.hpp"

#include <unistd.h>

#include <array>
#include <climits>

namespace velkorin {
namespace {

// Trims Unicode white space (line ends included) from both ends of valid UTF-8.
std::string trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto c = utf8_code_point_at(text, begin);
    if (!is_unicode_white_space(c.value)) break;
    begin += c.length;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    const auto c = utf8_code_point_at(text, i);
    i += c.length;
    if (!is_unicode_white_space(c.value)) end = i;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::expected<std::filesystem::path, std::string> get_data_dir(const Folders& folders) {
  if (auto made = open_private_dir(folders.app_data(), "data"); !made) return std::unexpected(made.error());
  return folders.data();
}

std::string load_or_create_device_id(const std::filesystem::path& dir) {
  const auto path = dir / "device_id.txt";
  if (auto content = read_file(path); content && is_valid_utf8(*content)) {
    std::string id = trim_unicode(*content);
    if (!id.empty()) return id;
  }
  std::string id = random_uuid_v4();
  (void)write_file_atomic(path, id);  // kept in memory by the caller even when the disk refuses it
  return id;
}

std::string DeviceIdentity::get_device_id() {
  std::lock_guard lock(mutex_);
  if (!id_) {
    auto dir = get_data_dir(folders_);
    id_ = load_or_create_device_id(dir ? *dir : std::filesystem::path("."));
  }
  return *id_;
}

std::optional<std::string> machine_name() {
  std::array<char, HOST_NAME_MAX + 1> host{};
  if (::gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0' && is_valid_utf8(host.data()))
    return std::string(host.data());
  return std::nullopt;
}

std::string get_device_name(const Env& env) {
  if (auto name = env.get_unicode("COMPUTERNAME")) return *name;
  if (auto name = env.get_unicode("HOSTNAME")) return *name;
  return machine_name().value_or("Unknown-Device");
}

}  // namespace velkorin
