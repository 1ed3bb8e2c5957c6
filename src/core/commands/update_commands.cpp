#include "core/commands/update_commands.hpp"

#include "core/base/log.hpp"
#include "core/commands/diagnostic_commands.hpp"
#include "core/model/update_records.hpp"
#include "core/runtime/app_handle.hpp"

namespace velkorin::commands {
namespace {

bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

CommandResult check_result(const UpdateCheckResult& result) {
  return CommandValue{RawJson{serialize_update_check_result(result)}};
}

UpdateCheckResult not_available(std::optional<std::string> notes = std::nullopt) {
  return {.available = false,
          .current_version = std::string(kAppVersion),
          .latest_version = std::nullopt,
          .release_notes = std::move(notes)};
}

CommandResult check_for_updates(const update::UpdaterFactory& make_updater) {
  log::out("🔍 Checking for updates with the built-in updater...\n");
  log::out("📱 Current version: {}\n", kAppVersion);
  auto updater = make_updater();
  if (!updater) {
    log::err("❌ Failed to create updater: {}\n", updater.error().description);
    if (contains(updater.error().description, "pubkey"))
      return fail("Update configuration error: Invalid signing key.");
    return check_result(not_available("Update checking is currently unavailable."));
  }
  log::out("✅ Updater created successfully\n");
  auto release = (*updater)->check();
  if (!release) {
    log::err("❌ Update check failed: {}\n", release.error().description);
    auto answer = check_failure_answer(release.error().description);
    if (answer.error) return fail(*answer.error);
    log::out("⚠️ Update check failed, assuming up to date: {}\n", release.error().description);
    return check_result(not_available(answer.release_notes));
  }
  if (!*release) {
    log::out("✅ App is up to date\n");
    return check_result(not_available());
  }
  log::out("🎉 Update available!\n");
  log::out("   Current: {}\n", kAppVersion);
  log::out("   Latest: {}\n", (*release)->version);
  return check_result({.available = true,
                       .current_version = std::string(kAppVersion),
                       .latest_version = (*release)->version,
                       .release_notes = (*release)->notes});
}

void emit_null(AppHandle& app, std::string_view event) { (void)app.emit(event, "null"); }

CommandResult download_and_install_update(const update::UpdaterFactory& make_updater, AppHandle& app) {
  log::out("🔥 Starting update download and installation...\n");
  auto updater = make_updater();
  if (!updater) {
    log::err("❌ Failed to create updater for download: {}\n", updater.error().description);
    return fail("Failed to create updater for download: " + updater.error().message);
  }
  auto release = (*updater)->check();
  if (!release) {
    log::err("❌ Update check failed during download: {}\n", release.error().description);
    return fail("Failed to check for updates during download: " + release.error().message);
  }
  if (!*release) {
    log::out("ℹ️ No update available\n");
    return fail("No update available");
  }
  log::out("📦 Downloading update: {}\n", (*release)->version);
  emit_null(app, "update-download-started");

  std::uint64_t downloaded = 0;
  const auto on_piece = [&](std::uint64_t piece, std::optional<std::uint64_t> total) {
    downloaded += piece;
    (void)app.emit("update-download-progress", serialize_download_progress(download_progress(downloaded, total)));
  };
  const auto on_finished = [&] {
    log::out("✅ Download complete, installing...\n");
    emit_null(app, "update-download-complete");
  };
  if (auto installed = (*updater)->download_and_install(**release, on_piece, on_finished); !installed) {
    log::err("❌ Download/Install failed: {}\n", installed.error().description);
    return fail("Download/Install failed: " + installed.error().message);
  }
  log::out("✅ Update installed successfully. Restart required.\n");
  emit_null(app, "update-installed");
  return ok_text("Update installed successfully. Please restart the application.");
}

}  // namespace

CheckFailureAnswer check_failure_answer(std::string_view description) {
  if (contains(description, "404") || contains(description, "not found"))
    return {
        "No releases found. This might be because no releases have been published yet, or the repository is "
        "private.",
        std::nullopt};
  if (contains(description, "403") || contains(description, "forbidden"))
    return {"Access denied to check for updates. The repository may be private.", std::nullopt};
  if (contains(description, "network") || contains(description, "timeout"))
    return {"Network error. Please check your internet connection.", std::nullopt};
  return {std::nullopt, "Unable to check for updates at this time."};
}

DownloadProgress download_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
  double percentage = 0.0;
  // An announced total of 0 gives a value that is not a number, written as null.
  if (total) percentage = static_cast<double>(downloaded) / static_cast<double>(*total) * 100.0;
  return {.downloaded = downloaded, .total = total, .percentage = percentage};
}

void attach_update_commands(CommandRegistry& registry, update::UpdaterFactory make_updater) {
  registry.attach("check_for_updates", [make_updater](Call&) { return check_for_updates(make_updater); });
  registry.attach("download_and_install_update",
                  [make_updater](Call& call) { return download_and_install_update(make_updater, call.app()); });
}

}  // namespace velkorin::commands
