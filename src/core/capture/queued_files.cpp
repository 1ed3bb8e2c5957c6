#include "core/capture/queued_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace velkorin::capture {

namespace fs = std::filesystem;

namespace {

// True when `path` lies strictly inside `folder` (both normalised, absolute).
bool inside(const fs::path& path, const fs::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// True when `path` is absolute with no empty, "." or ".." component and no
// trailing '/': already what lexically_normal would make of it.
bool plainly_normal(std::string_view path) {
  if (!path.starts_with('/')) return false;
  for (std::size_t start = 1; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

QueuedFiles::QueuedFiles(const fs::path& generated, std::size_t read_budget)
    : base_(generated.parent_path().native()),
      prefix_(generated.lexically_normal().native()),
      read_budget_(read_budget) {
  if (!prefix_.ends_with('/')) prefix_ += '/';
  std::error_code ec;
  root_ = fs::canonical(generated, ec);
  if (ec) root_.clear();
}

bool QueuedFiles::accepts(std::string_view path) {
  if (root_.empty()) return false;
  std::string made;  // only for a path that is relative or not normal
  if (!plainly_normal(path)) {
    if (path.empty()) return false;
    const fs::path full = path.starts_with('/') ? fs::path(path) : fs::path(base_) / path;
    made = full.lexically_normal().native();
    path = made;
  }
  if (!path.starts_with(prefix_)) return false;
  const auto slash = path.rfind('/');        // at the prefix's end or after it
  const auto name = path.substr(slash + 1);  // ends its string: it reads as a C string
  if (name.empty()) return false;
  const auto folder_path = path.substr(0, slash);
  if (last_ == nullptr || last_->first != folder_path) {
    auto [found, fresh] = folders_.try_emplace(std::string(folder_path));
    if (fresh) {
      found->second.handle = open_folder(found->first);
      if (found->second.handle.get() >= 0) found->second.read = read_names(found->second);
    }
    last_ = &*found;
  }
  const Folder& folder = last_->second;
  if (folder.handle.get() < 0) return false;
  if (folder.read) return std::ranges::binary_search(folder.regular, name, std::less<>{});
  struct stat status {};
  return ::fstatat(folder.handle.get(), name.data(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// The folder where it really is, when that lies in generated/; none otherwise.
FileHandle QueuedFiles::open_folder(const fs::path& folder) const {
  std::error_code ec;
  const auto real = fs::canonical(folder, ec);
  if (ec || (real != root_ && !inside(real, root_))) return FileHandle();
  return FileHandle(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Reads the names of the folder's regular files while the budget lasts; false
// when it ran out or the file system does not tell a name's type.
bool QueuedFiles::read_names(Folder& folder) {
  const int copy = ::dup(folder.handle.get());  // the listing closes its own
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (dir == nullptr) {
    if (copy >= 0) ::close(copy);
    return false;
  }
  bool whole = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (read_budget_ == 0 || entry->d_type == DT_UNKNOWN) {
      whole = false;
      break;
    }
    --read_budget_;
    if (entry->d_type == DT_REG) folder.regular.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (!whole) {
    folder.regular = {};
    return false;
  }
  std::ranges::sort(folder.regular);
  return true;
}

}  // namespace velkorin::capture
