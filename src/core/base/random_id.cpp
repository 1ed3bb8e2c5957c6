#include "core/base/random_id.hpp"

#include <uuid/uuid.h>

namespace velkorin {

std::string random_uuid_v4() {
  uuid_t raw;
  uuid_generate_random(raw);
  char text[37];
  uuid_unparse_lower(raw, text);
  return std::string(text, 36);
}

}  // namespace velkorin
