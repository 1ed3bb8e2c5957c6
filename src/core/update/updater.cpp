#include "core/update/updater.hpp"

#include "core/base/log.hpp"
#include "core/net/http_client.hpp"
#include "core/platform/files.hpp"
#include "core/update/install_folder.hpp"
#include "core/update/manifest.hpp"
#include "core/update/update_address.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkorin::update {
namespace fs = std::filesystem;
namespace {

UpdaterError endpoint_error(AddressFault fault) {
  switch (fault) {
    case AddressFault::not_https:
      return {"invalid endpoint: update addresses must use https", "The update address must use HTTPS."};
    case AddressFault::user_info:
      return {"invalid endpoint: update addresses must not carry a user name or password",
              "The update address must not carry a user name or password."};
    case AddressFault::not_a_url: break;
  }
  return {"invalid endpoint: the update address is not a URL", "The update address is not a valid URL."};
}

// `context` starts the description: where the package address was found wanting.
UpdaterError package_address_error(std::string_view context, AddressFault fault) {
  switch (fault) {
    case AddressFault::not_https:
      return {fmt::format("{}: the package address must use https", context),
              "The update package is not offered over HTTPS."};
    case AddressFault::user_info:
      return {fmt::format("{}: the package address carries a user name or password", context),
              "The update package's address carries a user name or password."};
    case AddressFault::not_a_url: break;
  }
  return {fmt::format("{}: the package address is not a URL", context),
          "The update package's address is not a valid URL."};
}

std::string_view kind_text(net::ErrorKind kind) {
  switch (kind) {
    case net::ErrorKind::InvalidRequest: return "invalid request";
    case net::ErrorKind::Timeout: return "timeout";
    case net::ErrorKind::Resolve: return "name resolution";
    case net::ErrorKind::Connect: return "connection";
    case net::ErrorKind::Tls: return "TLS";
    case net::ErrorKind::TooLarge: return "too large";
    case net::ErrorKind::Other: break;
  }
  return "transfer";
}

// Transport failures say "network" and, for time-outs, "timeout"; refused
// replies carry their status ("404 Not Found"): the command layer sorts
// failures by these words.
UpdaterError transport_error(std::string_view what, const net::Error& e, std::size_t limit) {
  if (e.kind == net::ErrorKind::TooLarge)
    return {fmt::format("{} is larger than {} bytes", what, limit),
            fmt::format("The {} is larger than allowed.", what)};
  return {fmt::format("network error ({}) while fetching {}: {}", kind_text(e.kind), what, e.message),
          fmt::format("Could not fetch the {}: {}.", what, e.message)};
}

UpdaterError status_error(std::string_view what, int status) {
  return {fmt::format("the update server answered {} for {}", net::status_text(status), what),
          fmt::format("The update server refused the {} ({}).", what, net::status_text(status))};
}

// The last path segment of a package address (its query and fragment dropped).
std::string_view file_name_of(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const auto slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

}  // namespace

// Whoever serves the manifest chooses its version and address, but only the
// signer chooses the trusted comment: an older signed build served under a
// higher number, or another file's package, is refused.
std::expected<void, std::string> Updater::signed_release_matches(std::string_view comment,
                                                                 const Release& release) const {
  auto signed_as = parse_trusted_comment(comment);
  if (!signed_as) return std::unexpected(signed_as.error());
  const auto shown = [](std::string_view text) { return log::escape_controls(text.substr(0, 64)); };
  if (compare_versions(signed_as->version, release.version) != 0)
    return std::unexpected(fmt::format("it is signed as version {}, but the manifest offers version {}",
                                       shown(signed_as->version), shown(release.version)));
  if (compare_versions(signed_as->version, settings_.current_version).value_or(0) <= 0)
    return std::unexpected(fmt::format("its version {} is not newer than the running version {}",
                                       shown(signed_as->version), settings_.current_version));
  if (signed_as->file != file_name_of(release.url))
    return std::unexpected(fmt::format("it is signed as file {}, but was offered as {}", shown(signed_as->file),
                                       shown(file_name_of(release.url))));
  return {};
}

namespace {

std::expected<net::Client, UpdaterError> make_client(const UpdaterSettings& settings) {
  auto client =
      net::Client::create({.user_agent = "Velkorin-Desktop/" + settings.current_version, .ca_file = settings.ca_file});
  if (!client)
    return std::unexpected(UpdaterError{"transport set-up failed: " + client.error(),
                                        "The update client could not start: " + client.error()});
  return std::move(*client);
}

}  // namespace

std::expected<std::unique_ptr<Updater>, UpdaterError> Updater::create(UpdaterSettings settings) {
  auto key = parse_public_key(settings.pubkey);
  if (!key) return std::unexpected(UpdaterError{key.error(), "The update signing key is not valid."});
  if (settings.endpoints.empty())
    return std::unexpected(UpdaterError{"no update endpoint is configured", "No update address is configured."});
  for (const auto& endpoint : settings.endpoints)
    if (const auto fault = address_fault(endpoint, AddressUse::manifest))
      return std::unexpected(endpoint_error(*fault));
  if (settings.platform.empty()) settings.platform = current_platform();
  return std::unique_ptr<Updater>(new Updater(std::move(settings), *key));
}

std::expected<std::optional<Release>, UpdaterError> Updater::check() {
  auto client = make_client(settings_);
  if (!client) return std::unexpected(client.error());
  UpdaterError last{};
  for (const auto& endpoint : settings_.endpoints) {
    auto reply = client->send(
        {.url = endpoint, .timeout = settings_.manifest_timeout, .max_body = settings_.max_manifest_bytes});
    if (!reply) {
      last = transport_error("update manifest", reply.error(), settings_.max_manifest_bytes);
      continue;
    }
    if (!reply->ok()) {
      last = status_error("update manifest", reply->status);
      continue;
    }
    auto manifest = parse_manifest(reply->body);
    if (!manifest)
      return std::unexpected(
          UpdaterError{"invalid update manifest: " + manifest.error(), "The update manifest could not be read."});
    if (compare_versions(manifest->version, settings_.current_version).value_or(0) <= 0) return std::nullopt;
    const auto found = manifest->platforms.find(settings_.platform);
    if (found == manifest->platforms.end())
      return std::unexpected(
          UpdaterError{fmt::format("the update manifest has no release for platform {}", settings_.platform),
                       fmt::format("Version {} has no package for this platform ({}).",
                                   log::escape_controls(manifest->version), settings_.platform)});
    if (const auto fault = address_fault(found->second.url, AddressUse::package))
      return std::unexpected(package_address_error("invalid update manifest", *fault));
    return Release{manifest->version, manifest->notes, found->second.url, found->second.signature};
  }
  return std::unexpected(last);
}

std::expected<void, UpdaterError> Updater::download_and_install(const Release& release, const PieceReceived& piece,
                                                                const DownloadFinished& finished) {
  if (const auto fault = address_fault(release.url, AddressUse::package))
    return std::unexpected(package_address_error("refused", *fault));
  auto client = make_client(settings_);
  if (!client) return std::unexpected(client.error());
  net::Request request{
      .url = release.url, .timeout = settings_.download_timeout, .max_body = settings_.max_package_bytes};
  request.on_body_piece = [&piece](std::size_t size, std::optional<std::uint64_t> total) {
    if (piece) piece(size, total);
  };
  auto reply = client->send(request);
  if (!reply) return std::unexpected(transport_error("update package", reply.error(), settings_.max_package_bytes));
  if (!reply->ok()) return std::unexpected(status_error("update package", reply->status));
  if (finished) finished();

  // Checked before anything touches the disk.
  auto comment = verify(key_, release.signature, reply->body);
  if (!comment)
    return std::unexpected(UpdaterError{"signature verification failed: " + comment.error(),
                                        "The update package's signature is not valid: " + comment.error() + "."});
  if (auto signed_as = signed_release_matches(*comment, release); !signed_as)
    return std::unexpected(
        UpdaterError{"refused: " + signed_as.error(), "The update package was refused: " + signed_as.error() + "."});
  if (auto installed = install_executable(settings_.executable, reply->body); !installed)
    return std::unexpected(UpdaterError{"install failed: " + installed.error(),
                                        "The update could not be installed: " + installed.error() + "."});
  return {};
}

std::expected<void, std::string> install_executable(const fs::path& executable, std::string_view content) {
  // Another user who can write the folder could swap the new file before it is
  // renamed into place, or the executable after: nothing is written there.
  if (auto folder = install_folder_fault(executable.parent_path())) return std::unexpected(*folder);
  struct stat status {};
  if (::lstat(executable.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::unexpected(fmt::format("{} is not a regular file", executable.string()));
  const unsigned mode = status.st_mode & 0755;
  // What an install cut short by a crash left beside it goes first.
  remove_stale_temp_files(executable);
  if (auto written = write_file_atomic(executable, content, mode); !written) return written;
  // The rename itself reaches the disk only with its folder.
  if (FileHandle folder(::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      folder.get() >= 0)
    ::fsync(folder.get());
  return {};
}

}  // namespace velkorin::update
