#pragma once
// The `.env` file: a convenience for developers and packagers, read before
// anything else. Only files that the user (or root) owns and nobody else can
// write are trusted, because their values steer where tokens are sent.
#include "core/platform/env.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkorin {

struct DotenvEntry {
  std::string name;
  std::string value;
};

// One line of a `.env` file: none for blank and comment lines, an entry for
// NAME=VALUE (optionally after "export "), an error text otherwise.
std::expected<std::optional<DotenvEntry>, std::string> parse_dotenv_line(std::string_view line);

// Loads one file into `env`. Variables already set keep their values; lines
// before a line that does not parse stay applied. Fails for files the current
// user may not trust (owner other than the user or root, writable by group or others).
std::expected<void, std::string> load_env_file(const std::filesystem::path& path, Env& env);

// The fixed candidates in search order: ".env", "../.env", "../../.env" and
// the file beside the executable when its folder is known.
std::vector<std::filesystem::path> dotenv_candidates(const std::optional<std::filesystem::path>& exe_dir);

// The whole search with its report lines: the candidates first, then `.env`
// in `cwd` and each parent up to the root. Returns the file that was loaded.
std::optional<std::filesystem::path> load_dotenv(Env& env, const std::filesystem::path& cwd,
                                                 const std::optional<std::filesystem::path>& exe_dir);

}  // namespace velkorin
