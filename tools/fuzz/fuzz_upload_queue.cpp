// The upload queue file reader and the media upload reply reader, and the
// queue writers (whole, and joined from each entry's text) on whatever the
// reader accepts.
#include "core/model/upload.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkorin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)read_upload_response(text);
  auto queue = read_upload_queue(text);
  if (queue) {
    // What we write we must read back as the same queue.
    const auto whole = write_upload_queue(*queue);
    auto again = read_upload_queue(whole);
    if (!again || *again != *queue) std::abort();
    // Kept entry texts make the same file.
    std::vector<std::string> texts;
    for (const auto& entry : *queue) texts.push_back(write_upload_queue_entry(entry));
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    if (join_upload_queue(views) != whole) std::abort();
  }
  return 0;
}
