#include "standin/fixtures_folder.hpp"

namespace velkorin::standin {

const char* fixtures_folder() { return VELKORIN_STANDIN_FIXTURES; }

}  // namespace velkorin::standin
