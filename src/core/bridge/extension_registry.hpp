#pragma once
// The registry of browser extensions allowed to start the native-messaging
// host: "extension_registry.json" in the application-data folder, one entry
// per browser, mirrored between the production and the development folder so
// an extension registered under one build is known to the other.
#include "core/model/session_files.hpp"
#include "core/platform/clock.hpp"
#include "core/platform/folders.hpp"

#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace velkorin::bridge {

inline constexpr std::string_view kRegistryFileName = "extension_registry.json";

// Extension ids are 32 letters a to p; browsers are the Chromium family's names.
std::expected<void, std::string> check_extension(std::string_view browser, std::string_view extension_id);

class ExtensionRegistryFiles {
public:
  // `install_manifest` rewrites the host manifest from the registry as saved.
  using InstallManifest = std::function<std::expected<void, std::string>()>;
  ExtensionRegistryFiles(const Folders& folders, Clock& clock, InstallManifest install_manifest);

  // This environment's registry; empty when missing or unreadable.
  ExtensionRegistry load_extension_registry() const;
  std::expected<void, std::string> save_extension_registry(const ExtensionRegistry& registry) const;
  // Replaces the browser's entry with this id, saves, rewrites the manifest.
  std::expected<bool, std::string> register_extension_id(std::string_view browser, std::string_view extension_id);
  // Backs this registry up to the other environment, or imports the other's
  // when this one is empty. Callers hold lock().
  std::expected<void, std::string> sync_extension_registry();

  // Serialises registrations with the host installation.
  std::mutex& lock() { return mutex_; }

private:
  std::filesystem::path file_of(bool development) const;

  const Folders& folders_;
  Clock& clock_;
  InstallManifest install_manifest_;
  std::mutex mutex_;
};

}  // namespace velkorin::bridge
