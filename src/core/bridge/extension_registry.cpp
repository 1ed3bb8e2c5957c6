#include "core/bridge/extension_registry.hpp"
#include "core/base/log.hpp"

#include "core/platform/files.hpp"
#include "core/platform/private_dir.hpp"
#include "core/time/unix_time.hpp"

#include <fmt/format.h>
#include <fmt/std.h>

#include <algorithm>
#include <array>
#include <vector>

namespace velkorin::bridge {
namespace {

namespace fs = std::filesystem;

// Browser names are compared in lower case; the known ones are ASCII.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::expected<ExtensionRegistry, std::string> read_registry_file(const fs::path& path) {
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return read_extension_registry(*text);
}

}  // namespace

std::expected<void, std::string> check_extension(std::string_view browser, std::string_view extension_id) {
  static constexpr std::array<std::string_view, 6> known{"chrome", "chromium", "edge", "brave", "opera", "vivaldi"};
  if (std::find(known.begin(), known.end(), lower(browser)) == known.end())
    return std::unexpected("Unknown browser name");
  if (extension_id.size() != 32 ||
      !std::all_of(extension_id.begin(), extension_id.end(), [](char c) { return c >= 'a' && c <= 'p'; }))
    return std::unexpected("Invalid extension id: expected 32 letters from a to p");
  return {};
}

ExtensionRegistryFiles::ExtensionRegistryFiles(const Folders& folders, Clock& clock, InstallManifest install_manifest)
    : folders_(folders), clock_(clock), install_manifest_(std::move(install_manifest)) {}

fs::path ExtensionRegistryFiles::file_of(bool development) const {
  return folders_.app_data_for(development) / kRegistryFileName;
}

ExtensionRegistry ExtensionRegistryFiles::load_extension_registry() const {
  auto dir = get_app_data_dir(folders_);
  if (!dir) {
    log::err("Failed to get extension config path: {}\n", dir.error());
    return {};
  }
  const auto path = *dir / kRegistryFileName;
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  auto text = read_file(path);
  if (!text) {
    log::err("Failed to read extension registry: {}\n", text.error());
    return {};
  }
  auto registry = read_extension_registry(*text);
  if (!registry) {
    log::err("Failed to parse extension registry: {}\n", registry.error());
    return {};
  }
  return *registry;
}

std::expected<void, std::string> ExtensionRegistryFiles::save_extension_registry(
    const ExtensionRegistry& registry) const {
  auto dir = get_app_data_dir(folders_);
  if (!dir) return std::unexpected(dir.error());
  auto folder = open_private_dir(*dir);
  if (!folder) return std::unexpected(folder.error());
  const auto path = *dir / kRegistryFileName;
  if (auto written = write_private_file(*folder, kRegistryFileName, write_extension_registry(registry)); !written)
    return written;
  log::out("📱 Extension registry saved to: {}\n", path);
  return {};
}

std::expected<bool, std::string> ExtensionRegistryFiles::register_extension_id(std::string_view browser,
                                                                               std::string_view extension_id) {
  if (auto valid = check_extension(browser, extension_id); !valid) return std::unexpected(valid.error());
  std::lock_guard hold(mutex_);
  (void)sync_extension_registry();
  auto registry = load_extension_registry();
  const bool was_empty = registry.extensions.empty();
  auto now = unix_seconds(clock_.now());
  if (!now) return std::unexpected(now.error());

  const auto name = lower(browser);
  bool replaced = false;
  std::erase_if(registry.extensions, [&](const auto& entry) {
    if (lower(entry.second.browser) != name) return false;
    if (entry.second.extension_id != extension_id) {
      log::out("🔄 Replacing old extension ID: {} with new ID: {} for browser: {}\n", entry.second.extension_id,
               extension_id, browser);
      replaced = true;
    }
    return true;
  });
  registry.extensions[fmt::format("{}_{}", name, extension_id)] =
      ExtensionConfig{std::string(browser), std::string(extension_id), *now};

  if (auto saved = save_extension_registry(registry); !saved) return std::unexpected(saved.error());
  if (auto installed = install_manifest_(); !installed) return std::unexpected(installed.error());
  (void)sync_extension_registry();
  if (was_empty) log::out("🔄 First extension registered - manifest updated to hybrid mode\n");
  else if (replaced) log::out("🔄 Extension ID replaced and manifest regenerated for browser: {}\n", browser);
  else log::out("🔄 Extension registry updated, manifest regenerated\n");
  log::out("✅ Registered extension ID: {} for browser: {}\n", extension_id, browser);
  return true;
}

std::expected<void, std::string> ExtensionRegistryFiles::sync_extension_registry() {
  auto registry = load_extension_registry();
  if (auto dir = get_app_data_dir(folders_); !dir) return std::unexpected(dir.error());
  const auto other = file_of(!folders_.development);
  if (!registry.extensions.empty()) {
    auto folder = open_private_dir(other.parent_path());
    if (folder && write_private_file(*folder, kRegistryFileName, write_extension_registry(registry)))
      log::out("💾 Backed up extension registry to other environment\n");
    return {};
  }
  std::error_code ec;
  if (!fs::exists(other, ec)) return {};
  auto imported = read_registry_file(other);
  if (!imported || imported->extensions.empty()) return {};
  log::out("🔄 Syncing extension registry from other environment\n");
  log::out("  - Found {} extensions in other environment\n", imported->extensions.size());
  auto now = unix_seconds(clock_.now());
  if (!now) return std::unexpected(now.error());
  for (auto& [key, entry] : imported->extensions) entry.last_updated = *now;
  if (auto saved = save_extension_registry(*imported); !saved) return saved;
  if (auto installed = install_manifest_(); !installed) return installed;
  log::out("✅ Extension registry synced successfully\n");
  return {};
}

}  // namespace velkorin::bridge
