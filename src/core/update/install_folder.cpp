#include "core/update/install_folder.hpp"

#include "core/platform/files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace velkorin::update {
namespace {

// A group that holds only us: our own primary group, named after us, with no
// members listed (the private group each user gets on most systems).
bool is_private_group(gid_t gid) {
  if (gid != ::getegid()) return false;
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* found_user = nullptr;
  if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &found_user) != 0 || found_user == nullptr)
    return false;
  const std::string name = user.pw_name;
  group entry{};
  group* found_group = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found_group) != 0 || found_group == nullptr)
    return false;
  if (name != entry.gr_name) return false;
  for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
    if (name != *member) return false;
  return true;
}

}  // namespace

std::optional<std::string> install_folder_fault(const std::filesystem::path& folder) {
  const std::string shown = folder.empty() ? "." : folder.string();
  FileHandle dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  if (dir.get() < 0 || ::fstat(dir.get(), &status) != 0)
    return fmt::format("the folder {} cannot be opened: {}", shown, std::strerror(errno));
  if (status.st_uid != ::geteuid() && status.st_uid != 0)
    return fmt::format("the folder {} belongs to another user", shown);
  const bool others_write = (status.st_mode & S_IWOTH) != 0;
  const bool group_writes = (status.st_mode & S_IWGRP) != 0 && !is_private_group(status.st_gid);
  if (others_write || group_writes) return fmt::format("the folder {} can be written by other users", shown);
  return std::nullopt;
}

}  // namespace velkorin::update
