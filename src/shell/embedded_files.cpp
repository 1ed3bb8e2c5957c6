#include "shell/embedded_files.hpp"

#include <brotli/decode.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace velkorin {
namespace {

std::string percent_decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

const EmbeddedFile* find(const EmbeddedAssets& assets, std::string_view path) {
  auto it = std::ranges::lower_bound(assets.files, path, {}, &EmbeddedFile::path);
  if (it == assets.files.end() || it->path != path) return nullptr;
  return &*it;
}

std::string decompress(std::string_view stream) {
  std::string out;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  size_t available_in = stream.size();
  const auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = 0;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, nullptr, nullptr);
    size_t size = 0;
    const uint8_t* chunk = BrotliDecoderTakeOutput(state, &size);
    out.append(reinterpret_cast<const char*>(chunk), size);
  }
  BrotliDecoderDestroyInstance(state);
  // The streams are made by our own build: a broken one is a build fault.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) throw std::runtime_error("corrupt embedded file");
  return out;
}

std::vector<std::string> split_directives(std::string_view policy) {
  std::vector<std::string> directives;
  size_t start = 0;
  while (start < policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto directive = policy.substr(start, end - start);
    const auto first = directive.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      directive = directive.substr(first, directive.find_last_not_of(' ') - first + 1);
      directives.emplace_back(directive);
    }
    start = end + 1;
  }
  return directives;
}

std::string join_directives(const std::vector<std::string>& directives) {
  std::string out;
  for (const auto& d : directives) out += d + "; ";
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

std::string embedded_bytes(const EmbeddedFile& file) { return decompress(file.brotli); }

std::vector<std::string> hashes_for_page(const EmbeddedAssets& assets, std::string_view page) {
  std::vector<std::string> hashes(assets.script_hashes.begin(), assets.script_hashes.end());
  for (const auto& entry : assets.page_hashes)
    if (entry.page == page) hashes.insert(hashes.end(), entry.hashes.begin(), entry.hashes.end());
  return hashes;
}

std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hashes) {
  auto directives = split_directives(policy);
  auto script = std::ranges::find_if(
      directives, [](const std::string& d) { return d == "script-src" || d.starts_with("script-src "); });
  if (script == directives.end()) {
    directives.emplace_back("script-src 'self'");
    script = directives.end() - 1;
  } else if (script->find(" 'self'") == std::string::npos) {
    script->insert(std::string_view("script-src").size(), " 'self'");
  }
  for (const auto& hash : hashes) *script += " " + hash;
  return join_directives(directives);
}

std::string with_page_policy(std::string_view html, std::string_view policy) {
  // Our own build writes the element in exactly this form.
  constexpr std::string_view opening = R"(<meta http-equiv="Content-Security-Policy" content=")";
  const auto start = html.find(opening);
  if (start == std::string_view::npos) return std::string(html);
  const auto content = start + opening.size();
  const auto end = html.find('"', content);
  if (end == std::string_view::npos) return std::string(html);
  // A meta element cannot carry frame-ancestors (the engine would only warn about it).
  auto directives = split_directives(policy);
  std::erase_if(directives, [](const std::string& d) { return d.starts_with("frame-ancestors"); });
  std::string out(html.substr(0, content));
  // A policy holds no quotes or markup; escape anyway so it can never leave the attribute.
  for (char c : join_directives(directives)) {
    if (c == '"') out += "&quot;";
    else if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  out += html.substr(end);
  return out;
}

std::optional<ServedFile> serve_embedded(const EmbeddedAssets& assets, std::string_view request_path,
                                         std::string_view policy) {
  std::string_view raw = request_path;
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (path.empty()) path = "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  const std::string key = "/" + path;

  for (const auto& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    const auto* file = find(assets, candidate);
    if (!file) continue;
    ServedFile served{candidate, std::string(file->content_type), decompress(file->brotli), std::nullopt};
    if (candidate.ends_with(".html") && !policy.empty()) {
      served.policy = policy_with_hashes(policy, hashes_for_page(assets, candidate));
      served.body = with_page_policy(served.body, *served.policy);
    }
    return served;
  }
  return std::nullopt;
}

}  // namespace velkorin
