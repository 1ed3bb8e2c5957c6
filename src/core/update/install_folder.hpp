#pragma once
// Whether the folder an update is written into is ours alone.
#include <filesystem>
#include <optional>
#include <string>

namespace velkorin::update {

// Why `folder` is no place to write a new executable: it belongs to another
// user (not us, not root), or others can write it (world-writable, or
// group-writable for a group other than our own private one). None when it is
// ours alone.
std::optional<std::string> install_folder_fault(const std::filesystem::path& folder);

}  // namespace velkorin::update
