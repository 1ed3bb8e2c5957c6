#pragma once
// The front end's built files, compiled into the program (brotli streams) so
// the windows need nothing beside the executable and no web server.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/…"
  std::string_view content_type;
  std::string_view brotli;  // the file's bytes as one brotli stream
};

struct PageHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;  // one per inline script element
};

struct EmbeddedAssets {
  std::span<const EmbeddedFile> files;  // sorted by path
  // "'sha256-…'" per script file, in path order, for the page's policy.
  std::span<const std::string_view> script_hashes;
  std::span<const PageHashes> page_hashes;
};

// A file's bytes.
std::string embedded_bytes(const EmbeddedFile& file);

// The program's front end (generated at build time).
const EmbeddedAssets& embedded_frontend();

// Every script hash, then the page's own inline-script hashes.
std::vector<std::string> hashes_for_page(const EmbeddedAssets& assets, std::string_view page);

// The policy with `hashes` added behind the sources of script-src ('self'
// first when the directive lacks it).
std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hashes);

// The page with the content of its policy meta element replaced by `policy`,
// so the page carries the policy the program runs with (the service's origin
// is known only at run time); a page without that element is returned as is.
std::string with_page_policy(std::string_view html, std::string_view policy);

struct ServedFile {
  std::string path;  // the key that was found
  std::string content_type;
  std::string body;
  std::optional<std::string> policy;  // the policy header, for pages only (also set in the page's meta element)
};

// Serves a request path: the key itself, then key + ".html", key +
// "/index.html", and "/index.html" for everything else, so the front end's
// routes ("/settings", "/analytics/") load the page.
std::optional<ServedFile> serve_embedded(const EmbeddedAssets& assets, std::string_view request_path,
                                         std::string_view policy);

}  // namespace velkorin
