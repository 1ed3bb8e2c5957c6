#include "core/runtime/worker_pool.hpp"

#include "core/base/log.hpp"

#include <exception>

namespace velkorin {

WorkerPool::WorkerPool(std::size_t max_workers) : max_workers_(max_workers == 0 ? 1 : max_workers) {}

WorkerPool::~WorkerPool() { shutdown(); }

bool WorkerPool::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(task));
    // Only grow when no worker is free to take the task right away.
    if (idle_ < queue_.size() && workers_.size() < max_workers_) {
      workers_.emplace_back([this](std::stop_token stop) { run_worker(stop); });
    }
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::shutdown() {
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    workers.swap(workers_);
  }
  wake_.notify_all();
  for (auto& worker : workers) {
    if (worker.joinable()) worker.join();
  }
}

bool WorkerPool::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && running_ == 0;
}

void WorkerPool::run_worker(std::stop_token) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return closed_ || !queue_.empty(); });
      --idle_;
      // Queued work still runs after shutdown began: every queued task owes
      // someone an answer.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    try {
      task();
    } catch (const std::exception& e) {
      log::err("❌ Background task failed: {}\n", e.what());
    } catch (...) {
      log::err("❌ Background task failed\n");
    }
    task = nullptr;  // what it holds goes before it counts as done
    std::lock_guard lock(mutex_);
    --running_;
  }
}

}  // namespace velkorin
