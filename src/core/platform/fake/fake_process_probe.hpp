#pragma once
#include "core/platform/process_probe.hpp"

#include <map>

namespace velkorin {

// A scripted process table for tests.
class FakeProcessProbe final : public ProcessProbe {
public:
  std::map<pid_t, std::filesystem::path> processes;  // live processes and their executables
  pid_t self = 4242;

  bool is_alive(pid_t pid) const override { return processes.contains(pid); }
  std::optional<std::filesystem::path> executable(pid_t pid) const override {
    auto it = processes.find(pid);
    if (it == processes.end()) return std::nullopt;
    return it->second;
  }
  pid_t self_pid() const override { return self; }
};

}  // namespace velkorin
