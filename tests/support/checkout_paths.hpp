#pragma once
// Files of this checkout and its build folder that the tests use. Only
// checkout_paths.cpp, a small file compiled alone, names them, so that every
// other test source compiles alike in any checkout and the shared compiler
// cache serves it to a fresh clone.

namespace velkorin::testing {

const char* test_fixtures_folder();     // tests/fixtures
const char* standin_fixtures_folder();  // tools/standin/fixtures
const char* program_file();             // the built program

}  // namespace velkorin::testing
