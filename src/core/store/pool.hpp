#pragma once
// A bounded pool of SQLite connections to one file. Connections open on
// demand, keep their prepared statements between uses, and go back to the
// pool when the borrow ends; callers that find none free wait in arrival
// order up to the acquire time-out.
#include "core/store/sqlite.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>

namespace velkorin::sqlite {

// Applied to every connection the pool opens.
struct ConnectionSettings {
  std::filesystem::path path;
  bool create_if_missing = true;
  bool wal = true;                 // journal_mode = WAL
  bool synchronous_normal = true;  // synchronous = NORMAL
  std::chrono::milliseconds busy_timeout{10'000};
  bool foreign_keys = true;
};

struct PoolOptions {
  std::size_t max_connections = 10;
  std::chrono::milliseconds acquire_timeout{30'000};
  std::chrono::seconds idle_timeout{600};
  std::chrono::seconds max_lifetime{1800};
};

// Opens one connection with the settings applied.
Result<Connection> open_connection(const ConnectionSettings& settings);

class Pool;

// A connection borrowed from a pool; returned when this goes out of scope.
class PooledConnection {
public:
  PooledConnection(PooledConnection&& other) noexcept
      : pool_(std::exchange(other.pool_, nullptr)), connection_(std::move(other.connection_)), opened_(other.opened_) {}
  PooledConnection(const PooledConnection&) = delete;
  PooledConnection& operator=(const PooledConnection&) = delete;
  PooledConnection& operator=(PooledConnection&&) = delete;
  ~PooledConnection();

  Connection& operator*() { return connection_; }
  Connection* operator->() { return &connection_; }

private:
  friend class Pool;
  PooledConnection(Pool& pool, Connection connection, std::chrono::steady_clock::time_point opened)
      : pool_(&pool), connection_(std::move(connection)), opened_(opened) {}

  Pool* pool_;
  Connection connection_;
  std::chrono::steady_clock::time_point opened_;
};

class Pool {
public:
  // Creates the pool and proves the file usable: one connection is opened,
  // handed out and returned before the pool is given back.
  static Result<std::unique_ptr<Pool>> open(ConnectionSettings settings, PoolOptions options = {});

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  // Borrows a connection: an idle one, a new one while fewer than the maximum
  // are open, or the next one returned within the acquire time-out.
  Result<PooledConnection> acquire();

  // Closes the idle connections and refuses every later acquire; borrowed
  // connections are closed as they come back.
  void close();

  std::size_t open_connections() const;
  // Callers waiting for a connection to come back.
  std::size_t waiting() const;

private:
  friend class PooledConnection;
  struct Idle {
    Connection connection;
    std::chrono::steady_clock::time_point opened;
    std::chrono::steady_clock::time_point returned;
  };
  struct Waiter {
    std::optional<Idle> handed;  // a returned connection passed straight to this waiter
    bool may_open = false;       // a slot freed up: the waiter may open a new connection
  };

  Pool(ConnectionSettings settings, PoolOptions options) : settings_(std::move(settings)), options_(options) {}
  void give_back(Connection connection, std::chrono::steady_clock::time_point opened);
  Result<PooledConnection> open_new();
  bool usable(const Idle& idle, std::chrono::steady_clock::time_point now) const;

  const ConnectionSettings settings_;
  const PoolOptions options_;
  mutable std::mutex mutex_;
  std::deque<Idle> idle_;
  std::deque<Waiter*> waiters_;
  std::condition_variable handed_over_;
  std::size_t open_ = 0;  // connections open, idle or borrowed, or being opened
  bool closed_ = false;
};

}  // namespace velkorin::sqlite
