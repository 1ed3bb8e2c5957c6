#pragma once
// Where the tests' fixture files live (tests/fixtures in the source tree).
#include <filesystem>

namespace velkorin::testing {

std::filesystem::path fixtures_dir();

}  // namespace velkorin::testing
