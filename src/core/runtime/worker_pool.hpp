#pragma once
// The process's pool for asynchronous work (command tasks, the deferred
// start-up, one-off background jobs). Tasks run detached: nobody waits for
// them. A task that blocks (network, database) occupies its worker, so the pool
// starts another worker whenever every existing one is busy, up to a ceiling;
// beyond it tasks queue. Workers are std::jthreads joined by shutdown().
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velkorin {

class WorkerPool {
public:
  using Task = std::move_only_function<void()>;

  explicit WorkerPool(std::size_t max_workers = 64);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; false (and the task is dropped unrun) once shutdown began.
  // An exception escaping a task is caught and reported on standard error.
  bool post(Task task);

  // Stops accepting tasks, lets the workers finish what is queued, joins them.
  void shutdown();

  // No task queued or running (lets a test see that posted work is all done).
  bool idle() const;

private:
  void run_worker(std::stop_token stop);

  const std::size_t max_workers_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Task> queue_;
  std::vector<std::jthread> workers_;
  std::size_t idle_ = 0;     // workers waiting for a task
  std::size_t running_ = 0;  // tasks taken and not yet finished
  bool closed_ = false;
};

}  // namespace velkorin
