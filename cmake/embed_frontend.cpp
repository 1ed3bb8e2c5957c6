// Build-time tool: turns a folder of built front-end files into a C++ source
// with one brotli stream per file (identical files share one stream) and the
// SHA-256 hashes the page's security policy needs.
//
//   embed_frontend <input folder> <output .cpp> <function name> [--no-page]
//
// A folder of files with no page (--no-page) is embedded the same way.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char b64[64] = {};
  EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

std::string compress(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::cerr << "brotli compression failed\n";
    std::exit(1);
  }
  out.resize(size);
  return out;
}

std::string content_type(const fs::path& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},  {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},    {".svg", "image/svg+xml"},    {".png", "image/png"},
      {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},      {".gif", "image/gif"},
      {".webp", "image/webp"}, {".ico", "image/x-icon"},     {".json", "application/json"},
      {".woff", "font/woff"},  {".woff2", "font/woff2"},     {".ttf", "font/ttf"},
      {".txt", "text/plain"},  {".map", "application/json"}, {".wasm", "application/wasm"}};
  auto ext = path.extension().string();
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string lower(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The text of every script element of a page, in document order.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string low = lower(html);
  size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    const auto after = low[pos + 7];
    if (!(after == '>' || std::isspace(static_cast<unsigned char>(after)))) {
      pos += 7;
      continue;
    }
    const auto open_end = low.find('>', pos);
    if (open_end == std::string::npos) break;
    const auto close = low.find("</script", open_end);
    if (close == std::string::npos) break;
    scripts.push_back(html.substr(open_end + 1, close - open_end - 1));
    pos = close + 8;
  }
  return scripts;
}

std::string literal(const std::string& bytes) {
  std::string out = "\"";
  static const char* digits = "01234567";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += '\\';
    out += digits[(c >> 6) & 7];
    out += digits[(c >> 3) & 7];
    out += digits[c & 7];
    if (i % 64 == 63 && i + 1 < bytes.size()) out += "\"\n\"";
  }
  return out + "\"";
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  const bool page_expected = argc == 4;
  if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--no-page")) {
    std::cerr << "usage: embed_frontend <input folder> <output .cpp> <function name> [--no-page]\n";
    return 2;
  }
  const fs::path input = argv[1];
  const std::string function = argv[3];

  std::map<std::string, fs::path> files;  // sorted by key
  for (const auto& entry : fs::recursive_directory_iterator(input)) {
    if (!entry.is_regular_file()) continue;
    files["/" + fs::relative(entry.path(), input).generic_string()] = entry.path();
  }
  if (page_expected && !files.contains("/index.html")) {
    std::cerr << "embed_frontend: " << input << " has no index.html\n";
    return 1;
  }

  std::ostringstream data, table, scripts, pages;
  std::map<std::string, size_t> streams;  // identical content shares one stream
  std::vector<std::string> script_hashes;
  size_t page_count = 0;
  for (const auto& [key, path] : files) {
    const std::string bytes = read(path);
    auto [it, added] = streams.try_emplace(bytes, streams.size());
    const std::string name = "kStream" + std::to_string(it->second);
    if (added) {
      const std::string stream = compress(bytes);
      data << "constexpr char " << name << "[] = " << literal(stream) << ";\n";
      data << "constexpr size_t " << name << "Size = " << stream.size() << ";\n";
    }
    table << "    {" << quoted(key) << ", " << quoted(content_type(path)) << ", {" << name << ", " << name
          << "Size}},\n";
    const auto ext = lower(path.extension().string());
    if (ext == ".js" || ext == ".mjs") script_hashes.push_back(sha256_source(bytes));
    if (ext == ".html") {
      const auto inline_list = inline_scripts(bytes);
      if (inline_list.empty()) continue;
      pages << "constexpr std::string_view kPage" << page_count << "[] = {";
      for (const auto& s : inline_list) pages << quoted(sha256_source(s)) << ", ";
      pages << "};\n";
      ++page_count;
    }
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated by embed_frontend from " << input.generic_string() << ". Do not edit.\n"
      << "#include \"shell/embedded_files.hpp\"\n\n#include <cstddef>\n\nnamespace velkorin {\nnamespace {\n\n"
      << data.str() << "\nconstexpr EmbeddedFile kFiles[] = {\n"
      << table.str() << "};\n\n";
  if (!script_hashes.empty()) {
    out << "constexpr std::string_view kScriptHashes[] = {\n";
    for (const auto& h : script_hashes) out << "    " << quoted(h) << ",\n";
    out << "};\n";
  }
  out << pages.str();
  if (page_count) {
    out << "constexpr PageHashes kPages[] = {\n";
    size_t i = 0;
    for (const auto& [key, path] : files) {
      if (lower(path.extension().string()) != ".html" || inline_scripts(read(path)).empty()) continue;
      out << "    {" << quoted(key) << ", kPage" << i++ << "},\n";
    }
    out << "};\n";
  }
  out << "\n}  // namespace\n\nconst EmbeddedAssets& " << function << "() {\n"
      << "  static const EmbeddedAssets assets{kFiles, " << (script_hashes.empty() ? "{}" : "kScriptHashes") << ", "
      << (page_count ? "kPages" : "{}") << "};\n"
      << "  return assets;\n}\n\n}  // namespace velkorin\n";
  return out ? 0 : 1;
}
