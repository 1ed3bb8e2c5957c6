// Whole-file replacement against a plain truncate-and-write of the same bytes.
#include "core/platform/files.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::filesystem::path kDir = std::filesystem::temp_directory_path();
const std::string kContent(64 * 1024, 'x');

void BM_AtomicWrite(benchmark::State& state) {
  const auto path = kDir / "velkorin-bench-atomic";
  for (auto _ : state) benchmark::DoNotOptimize(velkorin::write_file_atomic(path, kContent));
  std::filesystem::remove(path);
}
BENCHMARK(BM_AtomicWrite);

void BM_RawWriteWithFsync(benchmark::State& state) {
  const auto path = kDir / "velkorin-bench-raw";
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(kContent.data(), 1, kContent.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_RawWriteWithFsync);

}  // namespace
