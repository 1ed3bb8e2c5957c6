#pragma once
// The program's own updater: reads the release manifest, tells whether a newer
// version is out, downloads it and puts it in place of the running executable.
//
// Nothing is written before the download's signature verifies against the key
// built into the program and its signed trusted comment names the offered
// version (newer than ours) and file; manifest and package come over HTTPS only
// (update_address.hpp) and are capped in size; the executable is replaced atomically (a new file beside it,
// flushed to disk, renamed over it), so a failure at any step leaves the
// installed one as it was.
//
//   auto updater = update::Updater::create(settings);   // set-up errors: bad key, no https endpoint
//   auto release = (*updater)->check();                  // none when up to date
//   (*updater)->download_and_install(**release, on_piece, on_downloaded);
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/update/minisign.hpp"

namespace velkorin::update {

// An updater failure in its two forms: the diagnostic description (kind and
// details, for the console) and the plain sentence (for the user).
struct UpdaterError {
  std::string description;
  std::string message;
};

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::string url;        // the package for this platform
  std::string signature;  // its minisign signature
};

// Called after each piece of the package arrives: its size and the size the
// server announced (none when it did not).
using PieceReceived = std::function<void(std::uint64_t piece, std::optional<std::uint64_t> total)>;
using DownloadFinished = std::function<void()>;

class UpdaterPort {
public:
  virtual ~UpdaterPort() = default;
  // None when no newer release is published.
  virtual std::expected<std::optional<Release>, UpdaterError> check() = 0;
  virtual std::expected<void, UpdaterError> download_and_install(const Release& release, const PieceReceived& piece,
                                                                 const DownloadFinished& finished) = 0;
};

using UpdaterFactory = std::function<std::expected<std::unique_ptr<UpdaterPort>, UpdaterError>()>;

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // manifest addresses, tried in order
  std::string pubkey;                  // minisign public key (text or base64 of it)
  std::string current_version;
  std::filesystem::path executable;  // the file an update replaces
  std::string platform;              // manifest key; empty: this build's
  // Extra trust anchors (PEM) in place of the system's; for a test's own server.
  std::optional<std::filesystem::path> ca_file{};
  std::size_t max_manifest_bytes = 64 * 1024;
  std::size_t max_package_bytes = 256 * 1024 * 1024;
  std::chrono::milliseconds manifest_timeout{30'000};
  std::chrono::milliseconds download_timeout{600'000};
};

class Updater final : public UpdaterPort {
public:
  static std::expected<std::unique_ptr<Updater>, UpdaterError> create(UpdaterSettings settings);

  std::expected<std::optional<Release>, UpdaterError> check() override;
  std::expected<void, UpdaterError> download_and_install(const Release& release, const PieceReceived& piece,
                                                         const DownloadFinished& finished) override;

private:
  Updater(UpdaterSettings settings, PublicKey key) : settings_(std::move(settings)), key_(key) {}
  // The verified trusted comment must name the release's version, newer than
  // the running one, and the file of its address.
  std::expected<void, std::string> signed_release_matches(std::string_view comment, const Release& release) const;
  UpdaterSettings settings_;
  PublicKey key_;
};

// Puts `content` in place of `executable`: a new file beside it with the same
// mode (never group- or world-writable), flushed to disk and renamed over it.
// On failure the executable is untouched and no new file remains.
std::expected<void, std::string> install_executable(const std::filesystem::path& executable, std::string_view content);

}  // namespace velkorin::update
