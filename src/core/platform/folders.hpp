#pragma once
// Every folder the program uses, decided once at start-up and injected, so a
// test can root them all in a temporary directory.
#include "core/platform/env.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace velkorin {

struct Folders {
  std::filesystem::path home;         // $HOME
  std::filesystem::path data_home;    // $XDG_DATA_HOME, else ~/.local/share
  std::filesystem::path config_home;  // $XDG_CONFIG_HOME, else ~/.config
  std::filesystem::path documents;    // the XDG documents folder, else ~/Documents
  std::filesystem::path
      runtime;               // $XDG_RUNTIME_DIR/velkorin, else $XDG_CACHE_HOME/velkorin/run (~/.cache/velkorin/run)
  bool development = false;  // decided once by is_development_mode

  // The application-data folder: "Velkorin", or "Velkorin-Dev" in development mode.
  std::filesystem::path app_data() const { return app_data_for(development); }
  std::filesystem::path app_data_for(bool dev) const { return data_home / (dev ? "Velkorin-Dev" : "Velkorin"); }
  // Everything one run keeps lives below the one folder of its mode, so a
  // development run never mixes its store, captures and queue with a
  // production run's.
  // The "data" folder: device id, caches, sync status, session archives.
  std::filesystem::path data() const { return app_data() / "data"; }
  // Where files that would sit in the working directory go (upload queue, generated media).
  std::filesystem::path work() const { return app_data(); }

  // Reads the folders from the environment; fails when neither HOME nor the
  // XDG variables name a home.
  static std::expected<Folders, std::string> from_env(const Env& env, bool development);
  // Every folder under one root (tests).
  static Folders rooted_at(const std::filesystem::path& root, bool development = false);

  // Makes sure the runtime folder is a private folder of ours (0700, owned by
  // us, not a link), creating it and its parents when missing, and returns it.
  // The folders above it keep their modes.
  std::expected<std::filesystem::path, std::string> ensure_runtime() const;
};

// Creates `dir` (and parents) when missing and makes sure it is a real folder
// owned by us with mode 0700: the home of secrets, hashes and lock files.
std::expected<void, std::string> ensure_private_dir(const std::filesystem::path& dir);

// DEV_MODE exactly "1", or an API_BASE_URL naming the loopback host; prints its
// three debug lines on every call.
bool is_development_mode(const Env& env);

// The application-data folder; does not create it.
std::expected<std::filesystem::path, std::string> get_app_data_dir(const Folders& folders);

// Names the run's data folder and mode in the log: once, at the start.
void report_app_data_dir(const Folders& folders);

}  // namespace velkorin
