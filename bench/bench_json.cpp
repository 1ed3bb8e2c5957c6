// Our strict, duplicate-aware record reading and ordered writing against the
// raw library parse and dump of the same texts.
#include "core/model/activity_interval.hpp"
#include "core/model/upload.hpp"
#include "support/sample_records.hpp"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using namespace velkorin;

std::string queue_text(std::size_t entries) {
  std::vector<PendingUpload> queue;
  for (std::size_t i = 0; i < entries; ++i) {
    queue.push_back({"/home/u/.local/share/Velkorin/generated/screenshots/shot_" + std::to_string(i) + ".webp",
                     UploadFileType::Screenshot,
                     std::chrono::sys_time<std::chrono::nanoseconds>{std::chrono::nanoseconds{1772352000123456789}},
                     static_cast<std::uint32_t>(i % 5),
                     UploadMetadata{"Screenshot", {"auto", "screen"}, "code", "main.cpp - editor", "a.webp"}});
  }
  return write_upload_queue(queue);
}

void BM_ReadUploadQueue(benchmark::State& state) {
  const auto text = queue_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read_upload_queue(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadUploadQueue)->Arg(1000);

void BM_RawParseUploadQueue(benchmark::State& state) {
  const auto text = queue_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RawParseUploadQueue)->Arg(1000);

void BM_WriteIntervals(benchmark::State& state) {
  const std::vector<ActivityInterval> list(static_cast<std::size_t>(state.range(0)), testing::sample_interval());
  for (auto _ : state) benchmark::DoNotOptimize(serialize_activity_intervals(list));
}
BENCHMARK(BM_WriteIntervals)->Arg(100);

void BM_RawDumpIntervals(benchmark::State& state) {
  const auto one = nlohmann::ordered_json::parse(serialize_activity_interval(testing::sample_interval()));
  const nlohmann::ordered_json list(static_cast<std::size_t>(state.range(0)), one);
  for (auto _ : state) benchmark::DoNotOptimize(list.dump());
}
BENCHMARK(BM_RawDumpIntervals)->Arg(100);

}  // namespace
