#include "core/app/panic.hpp"

#include "core/base/log.hpp"

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <typeinfo>

#include <cxxabi.h>

namespace velkorin {
namespace {

PanicCleanup g_cleanup;
std::mutex g_cleanup_mutex;   // guards g_cleanup; a panic only ever tries it
char g_lock_file[4096] = {};  // read by the signal handler: plain bytes only
std::atomic<bool> g_panicking{false};

// Fatal signals can only do what is safe there: drop the lock file and leave.
void on_fatal_signal(int) {
  if (g_lock_file[0]) ::unlink(g_lock_file);
  ::_exit(1);
}

[[noreturn]] void emergency_cleanup(const std::string& description, const std::string& message,
                                    std::optional<std::source_location> where) {
  if (g_panicking.exchange(true)) {
    // Another thread is already cleaning up and will end the process.
    for (;;) ::pause();
  }
  // However the clean-up goes, the process ends within about 3 s.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ::_exit(1);
  }).detach();

  log::err("❌ Application panicked: {}\n", description);
  if (where) log::err("📍 Panic occurred in file '{}' at line {}\n", where->file_name(), where->line());
  log::err("💥 Panic message: {}\n", message.empty() ? "Unknown panic" : message);
  log::out("🚨 Performing emergency cleanup...\n");

  std::unique_lock lock(g_cleanup_mutex, std::try_to_lock);
  if (lock.owns_lock() && g_cleanup.take_exit_steps) {
    try {
      g_cleanup.take_exit_steps();
    } catch (...) {
      // best effort: the process ends all the same
    }
  }
  log::out("✅ Emergency cleanup completed\n");
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(1);
}

void on_terminate() {
  std::string description = "terminate called without an active exception";
  std::string message;
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      int status = 0;
      char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
      message = e.what();
      description = fmt::format("{}: {}", status == 0 && name ? name : typeid(e).name(), message);
      std::free(name);
    } catch (...) {
      description = "unknown exception";
    }
  }
  emergency_cleanup(description, message, std::nullopt);
}

}  // namespace

void install_panic_hook(PanicCleanup cleanup) {
  {
    std::lock_guard lock(g_cleanup_mutex);
    g_cleanup = std::move(cleanup);
  }
  std::set_terminate(&on_terminate);
  struct sigaction action {};
  action.sa_handler = &on_fatal_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::sigaction(sig, &action, nullptr);
}

void set_panic_lock_file(const std::filesystem::path& path) {
  const auto& text = path.native();
  if (text.size() >= sizeof g_lock_file) return;
  std::memcpy(g_lock_file, text.c_str(), text.size() + 1);
}

void panic(const std::string& message, std::source_location where) { emergency_cleanup(message, message, where); }

}  // namespace velkorin
