#pragma once
// The page's list of the program's commands, read from the command table:
// each command a page may call, by name, with the labels of the windows that
// may call it and the argument keys a page sends ("optional": may be left out).
//   {"save_project": {"windows": ["countdown", "main"],
//                     "args": [{"key": "id", "optional": false}, …]}, …}
#include <nlohmann/json.hpp>

namespace velkorin {

nlohmann::json page_command_list();

}  // namespace velkorin
