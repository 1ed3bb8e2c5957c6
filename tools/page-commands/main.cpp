// Writes the page's list of the program's commands (page_command_list.hpp),
// which the front end's fake bridge grants and checks calls by, so the page's
// tests hold to what the program serves.
//   velkorin-page-commands OUTPUT.json
// The file is rewritten only when its content changes, so the front end is
// not rebuilt for nothing.
#include "core/platform/files.hpp"
#include "page-commands/page_command_list.hpp"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: velkorin-page-commands OUTPUT.json\n", stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const auto text = velkorin::page_command_list().dump(2) + "\n";
  if (auto old = velkorin::read_file(out); old && *old == text) return 0;
  std::error_code ignored;
  std::filesystem::create_directories(out.parent_path(), ignored);
  if (auto written = velkorin::write_file_atomic(out, text, 0644); !written) {
    std::fprintf(stderr, "velkorin-page-commands: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
