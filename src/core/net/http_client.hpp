#pragma once
// The one HTTP client every network call goes through (libcurl underneath).
// Statuses and transport failures come back as typed results; nothing here
// logs, so no token or query string can leak from this layer.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velkorin::net {

struct Header {
  std::string name{};
  std::string value{};
};

// One part of a multipart/form-data body: either in-memory data or a file read
// at send time, optionally with a file name and content type.
struct FormPart {
  std::string name{};
  std::string data{};
  std::optional<std::filesystem::path> file{};
  std::optional<std::string> filename{};
  std::optional<std::string> content_type{};
};

// The largest reply body a request takes unless it names its own limit: far
// above any JSON reply of the service, far below what a compressed reply that
// inflates without end could make us hold.
inline constexpr std::size_t kMaxReplyBody = 4 * 1024 * 1024;

struct Request {
  std::string method = "GET";
  std::string url{};
  std::vector<Header> headers{};
  std::optional<std::string> body{};  // sent as is
  std::vector<FormPart> form{};       // multipart body when not empty
  // Total time for this request; the client's own time-out when absent.
  std::optional<std::chrono::milliseconds> timeout{};
  // The body holds a password or a token: a redirect is answered as it is,
  // never followed (nor is one for a request with an Authorization or Cookie
  // header). No request follows a redirect from https to plain http.
  bool carries_credentials = false;
  // Counted after decoding. A success reply with a larger body fails with
  // ErrorKind::TooLarge; any other reply keeps its first `max_body` bytes.
  std::size_t max_body = kMaxReplyBody;
  // Told of each piece of a success reply's body as it arrives (its size, and the length
  // the server announced, when it did), for progress reports.
  std::function<void(std::size_t piece, std::optional<std::uint64_t> announced)> on_body_piece{};
};

struct Response {
  int status = 0;
  std::vector<Header> headers{};  // names lower-cased, in arrival order (last response of a redirect chain)
  std::string body{};

  bool ok() const { return status >= 200 && status <= 299; }
  // The first header of that (case-insensitive) name.
  std::optional<std::string> header(std::string_view name) const;
};

enum class ErrorKind {
  InvalidRequest,  // refused before anything was sent (bad URL, unsafe header, unreadable file)
  Timeout,
  Resolve,
  Connect,
  Tls,
  TooLarge,  // a success reply's body went past the request's limit
  Other,
};

struct Error {
  ErrorKind kind = ErrorKind::Other;
  std::string message{};  // the transport's own description
};

using Result = std::expected<Response, Error>;

struct ClientOptions {
  // Total time per request unless the request names its own; zero means no limit.
  std::chrono::milliseconds timeout{0};
  // Keep cookies that replies set and send them back on later requests.
  bool keep_cookies = false;
  std::string user_agent{};
  // Trust anchors (PEM file) in place of the system's; peers are verified as always.
  std::optional<std::filesystem::path> ca_file{};
};

class Client {
public:
  // Fails only when the transport cannot be set up (the text says why).
  static std::expected<Client, std::string> create(ClientOptions options = {});

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  ~Client();

  // Sends one request; requests on one client run one at a time.
  Result send(const Request& request);

  Result get(std::string url);
  Result head(std::string url);
  // POST with a JSON body and "Content-Type: application/json".
  Result post_json(std::string url, const nlohmann::json& body, std::vector<Header> headers = {});

private:
  struct Impl;
  explicit Client(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_{};
};

// The standard reason phrase of a status ("" when it has none).
std::string_view reason_phrase(int status);
// A status as "{number} {reason}", e.g. "401 Unauthorized"; the number alone without a phrase.
std::string status_text(int status);

// The start of a reply body for an error text or a log line: escaped and cut
// to at most `limit` bytes, the full size named when cut (log::escaped_excerpt).
std::string body_excerpt(std::string_view body, std::size_t limit = 512);

// The schemes a redirect of a request to `url` may lead to: from https only
// https, so a secure request is never continued in the clear.
std::string_view redirect_protocols(std::string_view url);

// True when a header value holds no control character (CR, LF, NUL, DEL, ...);
// horizontal tab is allowed.
bool is_safe_header_value(std::string_view value);

}  // namespace velkorin::net
