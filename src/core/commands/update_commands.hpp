#pragma once
// check_for_updates and download_and_install_update over the program's own
// updater: what they print, return and emit, and how updater failures are
// sorted into the texts the front end shows.
#include "core/commands/command_registry.hpp"
#include "core/model/update_records.hpp"
#include "core/update/updater.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velkorin::commands {

// How a failed update check is answered: an error text, or (when none) a
// normal "not available" result with these release notes.
struct CheckFailureAnswer {
  std::optional<std::string> error;
  std::optional<std::string> release_notes;
};

// Sorts a failed update check by its diagnostic description.
CheckFailureAnswer check_failure_answer(std::string_view description);

// The progress payload after `downloaded` bytes of an announced `total`.
DownloadProgress download_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total);

// `make_updater` builds a fresh updater for each call (its set-up errors are
// answered as the commands' own).
void attach_update_commands(CommandRegistry& registry, update::UpdaterFactory make_updater);

}  // namespace velkorin::commands
