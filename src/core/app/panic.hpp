#pragma once
// The last resort: a fault anywhere (an uncaught exception on any thread, an
// explicit panic, a fatal signal) ends the process with exit code 1 after a
// best-effort clean-up. No fault is survived.
#include <filesystem>
#include <functional>
#include <source_location>
#include <string>

namespace velkorin {

struct PanicCleanup {
  std::function<void()> take_exit_steps;  // the exit steps a fault takes
};

// Installs the handler for uncaught exceptions and fatal signals.
void install_panic_hook(PanicCleanup cleanup);

// The lock file a fatal signal deletes (the one thing safe there); set only
// once this process owns it, so a fault before that never deletes another
// instance's file.
void set_panic_lock_file(const std::filesystem::path& path);

// Ends the process through the emergency clean-up.
[[noreturn]] void panic(const std::string& message, std::source_location where = std::source_location::current());

}  // namespace velkorin
