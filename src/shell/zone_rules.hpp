#pragma once
// The web view's script engine reads local time through its own table of zone
// rules, as old as the machine's copy of that library, while the program, the
// service and the person's clock follow the machine's rules, updated since.
// Where the two differ, the page counted minutes for another day than the
// program. The program carries a table made from the machine's rules at build
// time and has the web processes read it instead.
#include "core/platform/env.hpp"
#include "shell/embedded_files.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace velkorin {

// The variable through which the engine's library looks for a newer table.
inline constexpr const char* kZoneRulesVariable = "ICU_TIMEZONE_FILES_DIR";

// Puts the `rules` files in the private folder `root`/zone-rules (rewritten
// only when they differ) and points the web processes' environment at it. A
// folder the user named already is kept. When the files cannot be written,
// the environment is left as it was, so the engine keeps its own table.
std::expected<void, std::string> provide_zone_rules(const std::filesystem::path& root, Env& env,
                                                    const EmbeddedAssets& rules);

// The table made from the machine's rules at build time.
const EmbeddedAssets& embedded_zone_rules();

}  // namespace velkorin
