// The extension registry file reader, and the writer on whatever it accepts.
#include "core/model/session_files.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkorin;
  auto registry = read_extension_registry(std::string_view(reinterpret_cast<const char*>(data), size));
  if (registry) {
    // What we write we must read back as the same registry.
    auto again = read_extension_registry(write_extension_registry(*registry));
    if (!again || *again != *registry) std::abort();
  }
  return 0;
}
