#include "core/store/pool.hpp"

#include <algorithm>

namespace velkorin::sqlite {
namespace {
using SteadyClock = std::chrono::steady_clock;
}

Result<Connection> open_connection(const ConnectionSettings& settings) {
  const int flags = SQLITE_OPEN_READWRITE | (settings.create_if_missing ? SQLITE_OPEN_CREATE : 0);
  auto connection = Connection::open(settings.path, flags);
  if (!connection) return connection;
  // Set first so that switching the journal mode also waits for other writers.
  connection->set_busy_timeout(static_cast<int>(settings.busy_timeout.count()));
  // The first statement reads the file header: a file that is not a database fails here.
  if (settings.wal) {
    if (auto done = connection->execute("PRAGMA journal_mode = WAL"); !done) return std::unexpected(done.error());
  }
  if (settings.synchronous_normal) {
    if (auto done = connection->execute("PRAGMA synchronous = NORMAL"); !done) return std::unexpected(done.error());
  }
  if (settings.foreign_keys) {
    if (auto done = connection->execute("PRAGMA foreign_keys = ON"); !done) return std::unexpected(done.error());
  }
  return connection;
}

PooledConnection::~PooledConnection() {
  if (pool_) pool_->give_back(std::move(connection_), opened_);
}

Result<std::unique_ptr<Pool>> Pool::open(ConnectionSettings settings, PoolOptions options) {
  std::unique_ptr<Pool> pool(new Pool(std::move(settings), options));
  {
    auto first = pool->acquire();
    if (!first) return std::unexpected(first.error());
  }
  return pool;
}

Pool::~Pool() { close(); }

std::size_t Pool::open_connections() const {
  std::lock_guard lock(mutex_);
  return open_;
}

std::size_t Pool::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

void Pool::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  open_ -= idle_.size();
  idle_.clear();
  handed_over_.notify_all();
}

bool Pool::usable(const Idle& idle, SteadyClock::time_point now) const {
  return now - idle.returned < options_.idle_timeout && now - idle.opened < options_.max_lifetime &&
         idle.connection.autocommit();
}

Result<PooledConnection> Pool::acquire() {
  std::unique_lock lock(mutex_);
  if (closed_) return std::unexpected(Error{SQLITE_MISUSE, "attempted to acquire a connection on a closed pool"});
  const auto now = SteadyClock::now();
  // Earlier waiters are served first: only take an idle connection or open a
  // new one when nobody is queued.
  if (waiters_.empty()) {
    while (!idle_.empty()) {
      Idle idle = std::move(idle_.back());  // the most recently used one has the warmest caches
      idle_.pop_back();
      if (usable(idle, now)) return PooledConnection(*this, std::move(idle.connection), idle.opened);
      --open_;  // too old or left mid-transaction: dropped (closed by its destructor)
    }
    if (open_ < options_.max_connections) {
      ++open_;
      lock.unlock();
      return open_new();
    }
  }

  Waiter waiter;
  waiters_.push_back(&waiter);
  const auto deadline = now + options_.acquire_timeout;
  while (!waiter.handed && !waiter.may_open && !closed_) {
    if (handed_over_.wait_until(lock, deadline) == std::cv_status::timeout && !waiter.handed && !waiter.may_open) {
      waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
      return std::unexpected(Error{SQLITE_BUSY, "pool timed out while waiting for an open connection"});
    }
  }
  if (waiter.handed) return PooledConnection(*this, std::move(waiter.handed->connection), waiter.handed->opened);
  if (waiter.may_open) {
    lock.unlock();
    return open_new();
  }
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
  return std::unexpected(Error{SQLITE_MISUSE, "attempted to acquire a connection on a closed pool"});
}

Result<PooledConnection> Pool::open_new() {
  auto connection = open_connection(settings_);
  if (!connection) {
    std::lock_guard lock(mutex_);
    // The slot this caller reserved goes to the next waiter, or is freed.
    if (!waiters_.empty()) {
      waiters_.front()->may_open = true;
      waiters_.pop_front();
      handed_over_.notify_all();
    } else {
      --open_;
    }
    return std::unexpected(connection.error());
  }
  return PooledConnection(*this, std::move(*connection), SteadyClock::now());
}

void Pool::give_back(Connection connection, SteadyClock::time_point opened) {
  // A borrower that left a transaction open must not hand it to the next one.
  if (!connection.autocommit()) (void)connection.execute("ROLLBACK");
  const auto now = SteadyClock::now();
  std::lock_guard lock(mutex_);
  const bool keep = !closed_ && connection.autocommit() && now - opened < options_.max_lifetime;
  if (!waiters_.empty() && !closed_) {
    Waiter* next = waiters_.front();
    waiters_.pop_front();
    if (keep) {
      next->handed = Idle{std::move(connection), opened, now};
    } else {
      next->may_open = true;  // the slot passes on; this connection closes below
    }
    handed_over_.notify_all();
    return;
  }
  if (keep) {
    idle_.push_back(Idle{std::move(connection), opened, now});
  } else {
    --open_;
  }
}

}  // namespace velkorin::sqlite
