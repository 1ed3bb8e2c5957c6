#include "core/net/http_client.hpp"

#include "core/base/log.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace velkorin::net {

namespace {

std::once_flag g_curl_init;

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_token_char(unsigned char c) {
  return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

ErrorKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return ErrorKind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ErrorKind::Resolve;
    case CURLE_COULDNT_CONNECT: return ErrorKind::Connect;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return ErrorKind::Tls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return ErrorKind::InvalidRequest;
    default: return ErrorKind::Other;
  }
}

// Collects the body up to its limit; past it the transfer is ended.
struct BodySink {
  std::string& body;
  std::size_t limit;
  const Request& request;
  CURL* curl;
  bool overflowed = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t n = size * count;
  const std::size_t room = sink->limit - sink->body.size();
  sink->body.append(data, std::min(n, room));
  if (n <= room) {
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    if (sink->request.on_body_piece && status >= 200 && status <= 299) {
      curl_off_t announced = -1;
      curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      sink->request.on_body_piece(
          n, announced >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(announced)) : std::nullopt);
    }
    return n;
  }
  sink->overflowed = true;
  return 0;  // ends the transfer with CURLE_WRITE_ERROR
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

bool follows_redirects(const Request& request) {
  if (request.carries_credentials) return false;
  return std::ranges::none_of(request.headers, [](const Header& h) {
    const auto name = lower(h.name);
    return name == "authorization" || name == "cookie";
  });
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* headers = static_cast<std::vector<Header>*>(user);
  std::string_view line(data, size * count);
  // A new status line starts the headers of the next response (redirects, 100-continue).
  if (line.starts_with("HTTP/")) {
    headers->clear();
    return size * count;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return size * count;
  auto value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  headers->push_back({lower(line.substr(0, colon)), std::string(value)});
  return size * count;
}

struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    auto* next = curl_slist_append(list, line.c_str());
    if (!next) return false;
    list = next;
    return true;
  }
};

struct Mime {
  curl_mime* mime = nullptr;
  ~Mime() { curl_mime_free(mime); }
};

}  // namespace

struct Client::Impl {
  ClientOptions options;
  std::mutex mutex;
  CURL* curl = nullptr;
  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }
};

Client::Client(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;
Client::~Client() = default;

std::expected<Client, std::string> Client::create(ClientOptions options) {
  CURLcode init = CURLE_OK;
  std::call_once(g_curl_init, [&] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(init)));
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  impl->curl = curl_easy_init();
  if (!impl->curl) return std::unexpected(std::string("the transport could not be initialised"));
  return Client(std::move(impl));
}

Result Client::send(const Request& request) {
  for (const auto& h : request.headers) {
    if (h.name.empty() ||
        !std::ranges::all_of(h.name, [](char c) { return is_token_char(static_cast<unsigned char>(c)); }))
      return std::unexpected(Error{ErrorKind::InvalidRequest, fmt::format("invalid header name '{}'", h.name)});
    if (!is_safe_header_value(h.value))
      return std::unexpected(
          Error{ErrorKind::InvalidRequest, fmt::format("header '{}' holds a control character", h.name)});
  }

  std::lock_guard lock(impl_->mutex);
  CURL* curl = impl_->curl;
  curl_easy_reset(curl);  // keeps connections and cookies, drops the previous request's options

  char error_buffer[CURL_ERROR_SIZE] = {};
  Response response;
  SList headers;
  Mime mime;

  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols(request.url).data());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, follows_redirects(request) ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // Certificates and host names are always verified; there is deliberately no way to turn this off.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (impl_->options.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, impl_->options.ca_file->c_str());
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  BodySink reply_body{response.body, request.max_body, request, curl};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply_body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);
  // An empty cookie line turns the cookie engine on without adding a cookie;
  // the engine and its cookies outlive curl_easy_reset. (The usual empty
  // CURLOPT_COOKIEFILE leaves libcurl a list entry that it never frees.)
  if (impl_->options.keep_cookies) curl_easy_setopt(curl, CURLOPT_COOKIELIST, "");
  if (!impl_->options.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, impl_->options.user_agent.c_str());
  const auto timeout = request.timeout.value_or(impl_->options.timeout);
  if (timeout.count() > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));

  // curl would otherwise wait for "100 Continue" before sending larger bodies.
  bool ok = headers.add("Expect:");
  for (const auto& h : request.headers) ok = ok && headers.add(fmt::format("{}: {}", h.name, h.value));
  if (!ok) return std::unexpected(Error{ErrorKind::Other, "out of memory"});
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (!request.form.empty()) {
    mime.mime = curl_mime_init(curl);
    for (const auto& part : request.form) {
      curl_mimepart* p = curl_mime_addpart(mime.mime);
      curl_mime_name(p, part.name.c_str());
      if (part.file) {
        if (curl_mime_filedata(p, part.file->c_str()) != CURLE_OK)
          return std::unexpected(Error{ErrorKind::InvalidRequest, fmt::format("cannot read {}", part.file->string())});
        // filedata sets the path's own name; an explicit one replaces it below.
      } else {
        curl_mime_data(p, part.data.data(), part.data.size());
      }
      if (part.filename) curl_mime_filename(p, part.filename->c_str());
      if (part.content_type) curl_mime_type(p, part.content_type->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.mime);
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.body || request.method == "POST") {
    const std::string& body = request.body ? *request.body : std::string();
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  if (code == CURLE_WRITE_ERROR && reply_body.overflowed) {
    // An error reply is still an answer: its status counts, its body is cut.
    if (!response.ok()) return response;
    return std::unexpected(
        Error{ErrorKind::TooLarge, fmt::format("reply body larger than {} bytes", request.max_body)});
  }
  if (code != CURLE_OK) {
    std::string message = curl_easy_strerror(code);
    if (error_buffer[0] != '\0') message = fmt::format("{}: {}", message, error_buffer);
    return std::unexpected(Error{kind_of(code), std::move(message)});
  }
  return response;
}

Result Client::get(std::string url) { return send(Request{.method = "GET", .url = std::move(url)}); }

Result Client::head(std::string url) { return send(Request{.method = "HEAD", .url = std::move(url)}); }

Result Client::post_json(std::string url, const nlohmann::json& body, std::vector<Header> headers) {
  headers.push_back({"Content-Type", "application/json"});
  return send(Request{.method = "POST", .url = std::move(url), .headers = std::move(headers), .body = body.dump()});
}

std::optional<std::string> Response::header(std::string_view name) const {
  const auto wanted = lower(name);
  for (const auto& h : headers)
    if (h.name == wanted) return h.value;
  return std::nullopt;
}

std::string_view redirect_protocols(std::string_view url) {
  return starts_with_ignoring_case(url, "https:") ? "https" : "http,https";
}

bool is_safe_header_value(std::string_view value) {
  return std::ranges::none_of(value, [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

std::string body_excerpt(std::string_view body, std::size_t limit) { return log::escaped_excerpt(body, limit); }

std::string status_text(int status) {
  const auto phrase = reason_phrase(status);
  return phrase.empty() ? std::to_string(status) : fmt::format("{} {}", status, phrase);
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "";
  }
}

}  // namespace velkorin::net
