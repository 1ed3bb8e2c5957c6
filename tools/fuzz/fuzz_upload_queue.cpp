// The upload queue file reader and the media upload reply reader, and the
// queue writer on whatever the reader accepts.
#include "core/model/upload.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkorin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)read_upload_response(text);
  auto queue = read_upload_queue(text);
  if (queue) {
    // What we write we must read back as the same queue.
    auto again = read_upload_queue(write_upload_queue(*queue));
    if (!again || *again != *queue) std::abort();
  }
  return 0;
}
