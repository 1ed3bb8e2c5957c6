#pragma once
// The program's local time zone, taken as the C library takes it, so the page
// (whose engine reads TZ too) and the back end agree on the day, its midnight
// and every stored offset: TZ when set, else the system's zone
// (/etc/localtime). date::current_zone() alone would read only the latter.
#include "core/platform/clock.hpp"
#include "core/platform/env.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <date/tz.h>

namespace velkorin {

// The zone the program files days in. A fixed one (TZ, or a test's), or the
// system's, followed when it changes under the running program (a laptop
// that travels): the page's engine follows the system's zone at once, so a
// program that kept the zone it read at start would date the page's new day
// as tomorrow. The system's zone is read again at most once per `every` of
// the steady clock, on the first use after it; a change is logged.
class LocalZone {
public:
  using Reader = std::function<const date::time_zone*()>;  // nullptr: cannot be determined now
  static constexpr std::chrono::milliseconds kEvery{1000};

  LocalZone(const date::time_zone* fixed = nullptr);  // NOLINT: a zone is a fixed local zone
  // Starts from `first` and follows what `read` answers.
  LocalZone(const Clock& clock, const date::time_zone* first, Reader read, std::chrono::milliseconds every = kEvery);

  // nullptr only for a default-built one, which names no zone.
  const date::time_zone* get() const;
  bool empty() const { return follow_ == nullptr && fixed_ == nullptr; }

private:
  struct Follow {
    const Clock& clock;
    Reader read;
    std::chrono::nanoseconds every;
    std::atomic<const date::time_zone*> current;
    std::atomic<std::chrono::nanoseconds::rep> next_read;
    std::mutex reading;
  };
  const date::time_zone* fixed_ = nullptr;
  std::shared_ptr<Follow> follow_;
};

// From TZ: "" (or ":" alone) is UTC; a leading ':' is dropped; what remains
// names a zone of the zone database or one of its files (an absolute path,
// links followed). A TZ that names none of them (an unknown name, or a POSIX
// rule such as "JST-9", which the zone database cannot express) is reported
// and read as UTC, as the C library reads a name it cannot load. Without TZ:
// the system's zone, or UTC when that cannot be determined, followed on
// `clock` as it changes.
LocalZone local_zone(const Env& env, const Clock& clock);

}  // namespace velkorin
