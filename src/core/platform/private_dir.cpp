#include "core/platform/private_dir.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velkorin {
namespace fs = std::filesystem;
namespace {

constexpr int kMaxDepth = 32;  // deeper than anything the program makes

std::unexpected<std::string> failed(std::string_view what, const fs::path& path, int error) {
  return std::unexpected(fmt::format("cannot {} {}: {}", what, path.string(), std::strerror(error)));
}

// A folder we opened must be a folder of ours; a wider mode is narrowed.
std::expected<FileHandle, std::string> checked_folder(FileHandle folder, const fs::path& shown) {
  struct stat st {};
  if (::fstat(folder.get(), &st) != 0) return failed("inspect", shown, errno);
  if (!S_ISDIR(st.st_mode)) return std::unexpected(fmt::format("{} is not a folder", shown.string()));
  if (st.st_uid != ::getuid())
    return std::unexpected(fmt::format("{} belongs to another user (uid {})", shown.string(), st.st_uid));
  if ((st.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) return failed("make private", shown, errno);
  return folder;
}

// Opens `name` in the folder `parent` (or the working folder) as a folder of
// ours, creating it 0700 unless `missing` refuses; a link there is refused.
std::expected<FileHandle, std::string> open_folder_at(int parent, const char* name, const fs::path& shown,
                                                      Missing missing) {
  if (missing == Missing::create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
    return failed("create", shown, errno);
  FileHandle folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    const int error = errno;
    struct stat st {};
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return std::unexpected(fmt::format("{} is a symbolic link, not a folder", shown.string()));
    return failed("open", shown, error);
  }
  return checked_folder(std::move(folder), shown);
}

std::expected<FileHandle, std::string> open_root(const fs::path& root, Missing missing) {
  if (missing == Missing::create && root.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(root.parent_path(), ec);  // the user's own folders
  }
  return open_folder_at(AT_FDCWD, root.c_str(), root, missing);
}

std::expected<FileHandle, std::string> open_below(const FileHandle& parent, const std::string& name,
                                                  const fs::path& shown, Missing missing) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return std::unexpected(fmt::format("{} leaves the data folder", shown.string()));
  return open_folder_at(parent.get(), name.c_str(), shown, missing);
}

std::size_t narrow_below(int folder, int depth) {
  if (depth > kMaxDepth) return 0;
  const int listing = ::dup(folder);
  if (listing < 0) return 0;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return 0;
  }
  std::size_t narrowed = 0;
  const uid_t own = ::getuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != own) continue;
    if (S_ISDIR(st.st_mode)) {
      FileHandle child(::openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (child.get() < 0) continue;
      if ((st.st_mode & 07777) != 0700 && ::fchmod(child.get(), 0700) == 0) ++narrowed;
      narrowed += narrow_below(child.get(), depth + 1);
    } else if (S_ISREG(st.st_mode) && (st.st_mode & 07077) != 0) {
      FileHandle file(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (file.get() >= 0 && ::fchmod(file.get(), st.st_mode & 0700) == 0) ++narrowed;
    }
  }
  ::closedir(dir);
  return narrowed;
}

}  // namespace

std::expected<FileHandle, std::string> open_private_dir(const fs::path& root, const fs::path& relative,
                                                        Missing missing) {
  auto folder = open_root(root, missing);
  fs::path shown = root;
  for (const auto& part : relative) {
    if (!folder) return folder;
    if (part.empty()) continue;  // a trailing separator
    shown /= part;
    folder = open_below(*folder, part.string(), shown, missing);
  }
  return folder;
}

std::expected<FileHandle, std::error_code> open_private_file(const FileHandle& dir, std::string_view name,
                                                             Existing existing) {
  const std::string file(name);
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (existing == Existing::refuse ? O_EXCL : 0);
  FileHandle handle(::openat(dir.get(), file.c_str(), flags, 0600));
  if (handle.get() < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return handle;
}

std::expected<void, std::string> write_private_file(const FileHandle& dir, std::string_view name,
                                                    std::string_view content) {
  return write_file_atomic_at(dir.get(), fs::path(name), content, 0600);
}

std::expected<fs::path, std::string> prepare_app_data_dir(const fs::path& app_data) {
  const auto fail = [](std::string_view why) {
    return std::unexpected(fmt::format("Cannot keep the program's data: {}", why));
  };
  std::error_code ec;
  fs::create_directories(app_data.parent_path(), ec);  // the user's own folders
  const auto parent = fs::canonical(app_data.parent_path(), ec);
  if (ec) return fail(fmt::format("cannot find {}: {}", app_data.parent_path().string(), ec.message()));
  const auto real = parent / app_data.filename();
  if (auto opened = open_private_dir(real); !opened) return fail(opened.error());
  return real;
}

std::size_t narrow_private_tree(const fs::path& root) {
  auto folder = open_root(root, Missing::refuse);
  if (!folder) return 0;
  return narrow_below(folder->get(), 0);
}

}  // namespace velkorin
