#include "support/fixtures.hpp"

namespace velkorin::testing {

// The folder is named in this one file only, so that the other test sources
// compile alike in every checkout and a shared compiler cache serves them all.
std::filesystem::path fixtures_dir() { return VELKORIN_TEST_FIXTURES; }

}  // namespace velkorin::testing
