#pragma once
// Scripted processes and ports; records what was ended.
#include "core/platform/process_control.hpp"

#include <map>
#include <string>

namespace velkorin {

class FakeProcessControl final : public ProcessControl {
public:
  struct Process {
    uid_t uid = 1000;
    std::filesystem::path exe;
    std::string lock;  // the name of the file it holds a flock on, if any
  };
  std::map<std::uint16_t, std::vector<pid_t>> listeners;
  std::map<pid_t, Process> processes;
  pid_t self = 100;
  uid_t uid = 1000;
  std::vector<pid_t> terminated;

  std::vector<pid_t> listeners_of_port(std::uint16_t port) const override {
    auto it = listeners.find(port);
    return it == listeners.end() ? std::vector<pid_t>{} : it->second;
  }
  std::optional<uid_t> owner(pid_t pid) const override {
    auto it = processes.find(pid);
    if (it == processes.end()) return std::nullopt;
    return it->second.uid;
  }
  std::optional<std::filesystem::path> executable(pid_t pid) const override {
    auto it = processes.find(pid);
    if (it == processes.end()) return std::nullopt;
    return it->second.exe;
  }
  bool holds_lock_named(pid_t pid, std::string_view file_name) const override {
    auto it = processes.find(pid);
    return it == processes.end() || it->second.lock == file_name;
  }
  pid_t self_pid() const override { return self; }
  uid_t self_uid() const override { return uid; }
  bool terminate(pid_t pid) override {
    terminated.push_back(pid);
    return true;
  }
};

}  // namespace velkorin
