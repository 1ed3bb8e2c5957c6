#pragma once
#include <string>
#include <string_view>

namespace velkorin {

// The name of the script-message handler pages post their calls to.
inline constexpr const char* kBridgeHandlerName = "velkorin";

// The script injected at document start into every page of window `label`:
// defines window.__VELKORIN__, which also tells the page the service's REST
// base the program runs against, so one build of the page serves any service.
std::string page_script(std::string_view label, std::string_view api_base);

}  // namespace velkorin
