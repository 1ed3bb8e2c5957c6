#include "core/bridge/native_messaging.hpp"
#include "core/base/log.hpp"

#include "core/json/write.hpp"
#include "core/platform/files.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fmt/std.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace velkorin::bridge {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> kBrowsers{"Chrome", "Chromium", "Edge"};
constexpr auto kShimFreshFor = std::chrono::seconds{2'592'000};  // 30 days

std::string member(std::string_view name, std::string_view value) {
  return fmt::format("            {}: {},", json::quote(name), json::quote(value));
}

}  // namespace

std::vector<std::string> allowed_origins(const ExtensionRegistry& registry, std::string_view default_extension_id) {
  std::vector<std::string> origins;
  for (const auto& [key, entry] : registry.extensions)
    origins.push_back(fmt::format("chrome-extension://{}/", entry.extension_id));
  auto builtin = fmt::format("chrome-extension://{}/", default_extension_id);
  if (std::find(origins.begin(), origins.end(), builtin) == origins.end()) origins.push_back(std::move(builtin));
  return origins;
}

std::string manifest_text(std::string_view host, const fs::path& shim, const std::vector<std::string>& origins) {
  std::vector<std::string> quoted;
  for (const auto& origin : origins) quoted.push_back("        " + json::quote(origin));
  return fmt::format("{{\n{}\n{}\n{}\n{}\n            \"allowed_origins\": [\n        {}\n            ]\n        }}",
                     member("name", host), member("description", "Velkorin Activity Logger Host"),
                     member("path", shim.string()), member("type", "stdio"), fmt::join(quoted, ",\n"));
}

NativeMessaging::NativeMessaging(const Folders& folders, Clock& clock, NativeHostRegistry& hosts,
                                 NativeMessagingConfig config)
    : folders_(folders), clock_(clock), hosts_(hosts), config_(std::move(config)), registry_(folders, clock, [this] {
        return install_native_messaging_manifest();
      }) {}

fs::path NativeMessaging::get_native_messaging_dir() const {
  return folders_.documents / (folders_.development ? "Velkorin-Dev" : "Velkorin") / "bin";
}

void NativeMessaging::setup_native_messaging() {
  std::lock_guard hold(registry_.lock());
  if (auto synced = registry_.sync_extension_registry(); !synced)
    log::err("⚠️ Failed to sync extension registry: {}\n", synced.error());
  if (auto installed = install_native_messaging_manifest(); installed) {
    log::err("✅ Native messaging manifest installed successfully\n");
    if (auto checked = native_messaging_diagnostic(); !checked)
      log::err("⚠️ Diagnostic failed: {}\n", checked.error());
    return;
  } else {
    log::err("⚠️ Failed to install native messaging manifest: {}\n", installed.error());
  }
  log::err("🔧 Attempting force reinstall...\n");
  if (auto forced = force_reinstall_native_messaging(); forced) log::out("✅ Force reinstall completed\n");
  else log::err("❌ Force reinstall also failed: {}\n", forced.error());
}

std::expected<void, std::string> NativeMessaging::force_reinstall_native_messaging() {
  log::out("🔧 FORCE REINSTALLING NATIVE MESSAGING\n");
  if (auto shim = install_native_messaging_shim(); !shim) return shim;
  if (auto manifest = install_native_messaging_manifest(); !manifest) return manifest;
  return native_messaging_diagnostic();
}

std::expected<void, std::string> NativeMessaging::install_native_messaging_manifest() {
  if (auto shim = install_native_messaging_shim(); !shim) return shim;
  const auto dir = get_native_messaging_dir();
  const auto origins = allowed_origins(registry_.load_extension_registry(), config_.default_extension_id);
  const auto host = host_name();
  const auto text = manifest_text(host, dir / kShimName, origins);
  log::out("📄 Generated manifest for {} with {} allowed origins\n", host, origins.size());
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());
  if (auto written = write_file_atomic(dir / (std::string(host) + ".json"), text, 0644); !written) return written;
  for (const auto browser : kBrowsers) {
    if (auto opened = hosts_.open(browser); !opened) {
      log::err("⚠️ Failed to register {} native messaging: {}\n", browser, opened.error());
      continue;
    }
    if (auto set = hosts_.set(browser, host, text); !set) return set;
    log::out("✅ Registered native messaging host for {}: {}\n", browser, host);
  }
  return {};
}

std::expected<void, std::string> NativeMessaging::install_native_messaging_shim() {
  const auto dir = get_native_messaging_dir();
  const auto target = dir / kShimName;
  std::error_code ec;
  if (struct stat info{}; ::stat(target.c_str(), &info) == 0) {
    const auto modified = Clock::SystemTime{std::chrono::seconds{info.st_mtim.tv_sec}};
    const auto now = clock_.now();
    if (now >= modified && now - modified < kShimFreshFor) {
      log::out("✅ Native messaging shim is up to date\n");
      return {};
    }
  }
  if (!config_.executable.has_parent_path()) return std::unexpected("Could not get executable directory");
  const auto exe_dir = config_.executable.parent_path();
  std::vector<fs::path> candidates{exe_dir / kShimName, exe_dir / ".." / "target" / "debug" / kShimName,
                                   exe_dir / ".." / "target" / "release" / kShimName,
                                   exe_dir / "target" / "debug" / kShimName};
  if (!folders_.documents.empty())
    candidates.push_back(folders_.documents / (folders_.development ? "Velkorin" : "Velkorin-Dev") / "bin" / kShimName);
  std::optional<fs::path> source;
  for (auto& candidate : candidates) {
    std::error_code canon_ec;
    auto canonical = fs::canonical(candidate, canon_ec);
    const auto& path = canon_ec ? candidate : canonical;
    if (fs::is_regular_file(path, canon_ec)) {
      source = path;
      break;
    }
  }
  if (!source) return std::unexpected("Could not find velkorin-shim in any expected location");
  log::out("🔍 Found shim source at: {}\n", *source);
  log::out("📋 Installing native messaging shim...\n");
  log::out("   From: {}\n", *source);
  log::out("   To: {}\n", target);
  if (fs::equivalent(*source, target, ec)) return {};
  // Made only now that a file goes there: no empty folders in the user's documents.
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(ec.message());
  fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(ec.message());
  // The browser runs the host as the user: readable and runnable, writable by nobody else.
  fs::permissions(target, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) log::out("⚠️ Could not set permissions automatically (non-critical)\n");
  else log::out("✅ Set permissions for native messaging shim\n");
  log::out("✅ Native messaging shim installed successfully\n");
  return {};
}

std::expected<void, std::string> NativeMessaging::native_messaging_diagnostic() {
  const std::string rule(32, '=');
  log::out("🔍 NATIVE MESSAGING DIAGNOSTIC\n{}\n", rule);
  const auto dir = get_native_messaging_dir();
  std::error_code ec;
  log::out("📁 Shim path: {}\n📁 Shim exists: {}\n", dir / kShimName, fs::exists(dir / kShimName, ec));
  const auto manifest = dir / (std::string(kHostName) + ".json");
  const bool exists = fs::exists(manifest, ec);
  log::out("📁 Manifest path: {}\n📁 Manifest exists: {}\n", manifest, exists);
  if (exists) {
    auto text = read_file(manifest);
    if (!text) return std::unexpected(text.error());
    log::out("📄 Manifest content:\n{}\n", *text);
  }
  const auto registered = hosts_.manifest_path("Chrome", kHostName);
  if (fs::exists(registered, ec)) {
    log::out("🗃️ Registry path: {}\n", registered);
    log::out("🗃️ Registry points to existing file: {}\n", true);
  } else {
    log::out("❌ Registry key error: {} not found\n", registered);
  }
  log::out("{}\n", rule);
  return {};
}

}  // namespace velkorin::bridge
