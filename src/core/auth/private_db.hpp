#pragma once
// Opening the small SQLite files that hold cached sign-in data and service
// replies: created owner-only (0600) before SQLite first touches them, so no
// other user can read them even for a moment.
#include "core/store/sqlite.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace velkorin::auth {

// Creates an empty file with mode 0600 when none exists; false when it existed.
std::expected<bool, std::string> create_private_file(const std::filesystem::path& path);

// Opens an existing database file with a 5 s wait on a locked file.
sqlite::Result<sqlite::Connection> open_existing(const std::filesystem::path& path);

}  // namespace velkorin::auth
