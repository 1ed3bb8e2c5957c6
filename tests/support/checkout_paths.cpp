#include "support/checkout_paths.hpp"

namespace velkorin::testing {

const char* test_fixtures_folder() { return VELKORIN_TEST_FIXTURES; }
const char* standin_fixtures_folder() { return VELKORIN_STANDIN_FIXTURES; }
const char* program_file() { return VELKORIN_PROGRAM; }

}  // namespace velkorin::testing
