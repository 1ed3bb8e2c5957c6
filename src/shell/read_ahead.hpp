#pragma once
// A page about to load is unpacked ahead, and the scripts and style sheets it
// links are unpacked on worker threads while the web process starts: the main
// thread then hands each over as soon as it is asked for, instead of
// unpacking the start-up bundle (about 10 ms) while the page waits for it and
// every other request waits behind it.
#include "shell/embedded_files.hpp"

#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

// The paths of our own scripts and style sheets the page links ("/assets/…"),
// in page order, each once; addresses on other hosts, and with a query or a
// fragment (never the request's path as it arrives), are left out.
std::vector<std::string> linked_files(std::string_view html);

class ReadAhead {
public:
  // `policy` as serve_embedded takes it, so a file read ahead is served as it would be otherwise.
  ReadAhead(const EmbeddedAssets& assets, std::string policy) : assets_(assets), policy_(std::move(policy)) {}

  // Unpacks the page at this request path, and starts unpacking the files it
  // links; what is read ahead already is left as it is.
  void start(const std::string& page_path);
  // What was read ahead for this request path (waiting for it if need be),
  // once: a later request reads the file again. None when it was not read ahead.
  std::optional<ServedFile> take(std::string_view path);

private:
  const EmbeddedAssets& assets_;
  std::string policy_;
  std::map<std::string, std::future<std::optional<ServedFile>>, std::less<>> pending_;
};

}  // namespace velkorin
