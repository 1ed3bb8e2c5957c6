#pragma once
// The release side of the stand-in service: an HTTPS server on loopback that
// publishes an update manifest and its package, as the updater fetches them.
// Its certificate and key come from the test (made at test time; nothing
// secret is kept in the tree), and so do the manifest and the signed package.
//
//   standin::ReleaseServer server(cert_pem, key_pem);
//   server.start();
//   server.publish({.manifest = text, .package = bytes});
//   updater settings: endpoint server.manifest_url(), ca_file cert_pem
#include <memory>
#include <string>

namespace velkorin::standin {

struct PublishedRelease {
  std::string manifest{};     // served at manifest_url(); 404 while empty
  std::string package{};      // served at package_url()
  bool announce_size = true;  // a Content-Length header, else a chunked body
  bool cut_short = false;     // the connection drops half-way through the package
  std::size_t piece_size = 64 * 1024;
};

class ReleaseServer {
public:
  ReleaseServer(std::string cert_file, std::string key_file);
  ~ReleaseServer();
  ReleaseServer(const ReleaseServer&) = delete;
  ReleaseServer& operator=(const ReleaseServer&) = delete;

  bool start();  // any free port on 127.0.0.1
  void stop();

  std::string manifest_url() const;
  std::string package_url() const;
  void publish(PublishedRelease release);
  int package_requests() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velkorin::standin
