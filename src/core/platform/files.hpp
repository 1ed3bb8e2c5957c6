#pragma once
// Whole-file writes. Every file the program rewrites goes through here so a
// crash or a full disk never leaves a half-written file in place.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkorin {

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. `mode` applies to the new file (0600 for secrets).
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content,
                                                   unsigned mode = 0644);

// Reads a whole file; an error text on failure.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace velkorin
