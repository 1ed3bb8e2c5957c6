// Serving an embedded file (lookup, brotli decode, page policy) against the
// raw brotli decode of the same stream: what the shell adds per request.
#include "shell/app_context.hpp"
#include "shell/embedded_files.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <string>

namespace {

using namespace velkorin;

// The largest embedded file: the front end's main bundle.
const EmbeddedFile& largest() {
  const auto& files = embedded_frontend().files;
  return *std::ranges::max_element(files, {}, [](const EmbeddedFile& f) { return f.brotli.size(); });
}

void BM_RawBrotliDecode(benchmark::State& state) {
  const auto& file = largest();
  std::string out(8 << 20, '\0');
  for (auto _ : state) {
    size_t size = out.size();
    BrotliDecoderDecompress(file.brotli.size(), reinterpret_cast<const uint8_t*>(file.brotli.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_RawBrotliDecode);

void BM_ServeEmbeddedFile(benchmark::State& state) {
  const auto& file = largest();
  for (auto _ : state) benchmark::DoNotOptimize(serve_embedded(embedded_frontend(), file.path, ""));
}
BENCHMARK(BM_ServeEmbeddedFile);

void BM_ServePageWithPolicy(benchmark::State& state) {
  const auto policy = generate_app_context({.service_url = "https://api.velkorin.example"}).content_security_policy;
  for (auto _ : state) benchmark::DoNotOptimize(serve_embedded(embedded_frontend(), "/settings", policy));
}
BENCHMARK(BM_ServePageWithPolicy);

}  // namespace
