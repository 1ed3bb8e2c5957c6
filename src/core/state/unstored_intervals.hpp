#pragma once
// Closed intervals the store refused (a full disk, most often), kept in memory
// until it takes them again. They are written before anything newer, so the
// store receives every interval in the order it was closed; a day of minutes
// is kept at most, the oldest given up first.
#include "core/store/db_error.hpp"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velkorin {

// Declared only: the process-wide state that holds this list stays free of the record's headers.
struct ActivityInterval;

struct UnstoredWrite {
  std::vector<ActivityInterval> written;  // in the order written
  std::optional<db::DbError> refused;     // why the store refused, when it did
  std::size_t kept = 0;                   // intervals kept in memory afterwards
  std::size_t dropped = 0;                // the oldest given up to stay within kCapacity
  UnstoredWrite();
  ~UnstoredWrite();
  UnstoredWrite(UnstoredWrite&&) noexcept;
};

class UnstoredIntervals {
public:
  static constexpr std::size_t kCapacity = 24 * 60;

  using Write = std::function<db::DbResult<void>(const ActivityInterval&)>;

  UnstoredIntervals();
  ~UnstoredIntervals();
  UnstoredIntervals(const UnstoredIntervals&) = delete;
  UnstoredIntervals& operator=(const UnstoredIntervals&) = delete;

  // Writes every kept interval, oldest first, and then `next` (when given),
  // stopping at the first one `write` refuses: it and everything after it
  // stay kept. Calls are serialised, so two writers never interleave.
  UnstoredWrite write_all(const ActivityInterval* next, const Write& write);
  // The kept intervals of `session_id`, oldest first.
  std::vector<ActivityInterval> of_session(const std::string& session_id) const;
  std::size_t size() const;

private:
  mutable std::mutex mutex_;
  std::vector<ActivityInterval> intervals_;
};

}  // namespace velkorin
