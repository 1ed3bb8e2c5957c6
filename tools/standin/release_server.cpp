#include "standin/release_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace velkorin::standin {

struct ReleaseServer::Impl {
  httplib::SSLServer server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  PublishedRelease release;
  std::atomic<int> package_requests{0};

  Impl(const std::string& cert, const std::string& key) : server(cert.c_str(), key.c_str()) {}

  PublishedRelease current() const {
    std::lock_guard lock(mutex);
    return release;
  }
};

ReleaseServer::ReleaseServer(std::string cert_file, std::string key_file)
    : impl_(std::make_unique<Impl>(cert_file, key_file)) {
  impl_->server.Get("/downloads/linux/latest.json", [this](const httplib::Request&, httplib::Response& res) {
    const auto release = impl_->current();
    if (release.manifest.empty()) {
      res.status = 404;
      res.set_content(R"({"error":"no release published"})", "application/json");
      return;
    }
    res.set_content(release.manifest, "application/json");
  });
  impl_->server.Get("/downloads/linux/package", [this](const httplib::Request&, httplib::Response& res) {
    ++impl_->package_requests;
    auto release = std::make_shared<PublishedRelease>(impl_->current());
    const std::size_t stop_at = release->cut_short ? release->package.size() / 2 : release->package.size();
    // Sends one piece per call, so the client sees the body arrive in parts.
    auto provide = [release, stop_at](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= stop_at) {
        if (release->cut_short) return false;  // drops the connection
        if (!release->announce_size) sink.done();
        return true;
      }
      const auto size = std::min(release->piece_size, stop_at - offset);
      sink.write(release->package.data() + offset, size);
      return true;
    };
    if (release->announce_size) {
      res.set_content_provider(
          release->package.size(), "application/octet-stream",
          [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
      res.set_chunked_content_provider(
          "application/octet-stream",
          [provide](std::size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
    }
  });
}

ReleaseServer::~ReleaseServer() { stop(); }

bool ReleaseServer::start() {
  if (!impl_->server.is_valid()) return false;
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) return false;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void ReleaseServer::stop() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ReleaseServer::manifest_url() const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + "/downloads/linux/latest.json";
}

std::string ReleaseServer::package_url() const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + "/downloads/linux/package";
}

void ReleaseServer::publish(PublishedRelease release) {
  std::lock_guard lock(impl_->mutex);
  impl_->release = std::move(release);
}

int ReleaseServer::package_requests() const { return impl_->package_requests.load(); }

}  // namespace velkorin::standin
