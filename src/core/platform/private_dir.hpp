#pragma once
// What the program keeps about a person (store, captures, queue, archives,
// device id, registry) lives below its data folder. Every folder there is
// created 0700 and every file 0600 from the start, and no component below the
// data folder is followed when it is a link: a planted link must not send
// screen captures or the store somewhere others can read them.
#include "core/platform/files.hpp"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace velkorin {

enum class Missing { create, refuse };

// Opens `root`/`relative` as a folder. `root` (the data folder or a folder in
// it) and each component of `relative` are created 0700 (unless `missing`
// refuses; the parents of `root` are the user's own and made as usual) and
// opened without following a link. A root or component that is a link, not a
// folder or another user's, or a component that is empty, "." or "..", is
// refused; a folder with a wider mode is narrowed to 0700.
std::expected<FileHandle, std::string> open_private_dir(const std::filesystem::path& root,
                                                        const std::filesystem::path& relative = {},
                                                        Missing missing = Missing::create);

enum class Existing { open, refuse };

// Opens `name` in the open folder `dir` for writing, creating it 0600; never
// through a link. An existing file is opened as it is, or refused (EEXIST).
std::expected<FileHandle, std::error_code> open_private_file(const FileHandle& dir, std::string_view name,
                                                             Existing existing);

// Writes `name` in the open folder `dir` whole: a temporary file created 0600,
// flushed and renamed into place.
std::expected<void, std::string> write_private_file(const FileHandle& dir, std::string_view name,
                                                    std::string_view content);

// Makes the application-data folder ready before anything is kept there: a
// private folder of ours, created when missing. One that is a link (or not a
// folder, or another user's) is refused with a message that names it so.
// Links above it (a home or data folder reached through a link) are the
// user's own arrangement: the folder comes back named through its parent's
// real path, so that what is opened below it, refusing every link on the way
// (the store does), meets only the links a planted one would be.
std::expected<std::filesystem::path, std::string> prepare_app_data_dir(const std::filesystem::path& app_data);

// Narrows what an earlier run left wider below `root` (folders to 0700, files
// to their owner's bits only); links are never followed and other users'
// entries are left alone. Returns how many entries it narrowed.
std::size_t narrow_private_tree(const std::filesystem::path& root);

}  // namespace velkorin
