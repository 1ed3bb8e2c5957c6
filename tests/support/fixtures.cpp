#include "support/fixtures.hpp"

#include "support/checkout_paths.hpp"

namespace velkorin::testing {

std::filesystem::path fixtures_dir() { return test_fixtures_folder(); }

}  // namespace velkorin::testing
