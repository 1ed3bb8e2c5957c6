#pragma once
#include <string>
#include <string_view>

namespace velkorin {

// The name of the script-message handler pages post their calls to.
inline constexpr const char* kBridgeHandlerName = "velkorin";

// The script injected at document start into every page of window `label`:
// defines window.__VELKORIN__.
std::string page_script(std::string_view label);

}  // namespace velkorin
