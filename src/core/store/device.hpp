#pragma once
// The installation's identity: the "data" folder, a stable device id kept in
// "device_id.txt" there, and a readable machine name.
#include "core/platform/env.hpp"
#include "core/platform/folders.hpp"

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace velkorin {

// The data folder, created (private, 0700: it also holds the cached sign-in
// data) when missing.
std::expected<std::filesystem::path, std::string> get_data_dir(const Folders& folders);

// Reads "device_id.txt" in `dir`, trimmed of white space; when it cannot be
// read, is not UTF-8 or holds nothing but white space, makes a new random
// UUID, writes it whole to the file and returns it (also when the write fails).
std::string load_or_create_device_id(const std::filesystem::path& dir);

// The device id, worked out on the first call and kept, so every row written
// by this process carries the same id even when the file cannot be written.
// The process holds one; tests make their own.
class DeviceIdentity {
public:
  explicit DeviceIdentity(Folders folders) : folders_(std::move(folders)) {}
  std::string get_device_id();

private:
  const Folders folders_;
  std::mutex mutex_;
  std::optional<std::string> id_;
};

// The machine's host name; none when it cannot be had or is not UTF-8.
std::optional<std::string> machine_name();

// COMPUTERNAME, then HOSTNAME (each used as is when set and valid UTF-8, even
// empty), then the machine's host name, then "Unknown-Device".
std::string get_device_name(const Env& env);

}  // namespace velkorin
