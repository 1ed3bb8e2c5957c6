#pragma once
// Random identifiers (interval ids and the like): version-4 UUIDs as
// lower-case hyphenated 36-character text.
#include <functional>
#include <string>

namespace velkorin {

std::string random_uuid_v4();

// Injected where tests need predictable identifiers.
using IdGenerator = std::function<std::string()>;

}  // namespace velkorin
