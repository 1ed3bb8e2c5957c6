#pragma once
// GTK and WebKit objects belong to the main thread: anything that touches
// them from elsewhere goes through here.
#include <functional>

namespace velkorin {

// Runs `work` on the default main context: at once when called there, else
// queued to the main loop.
void run_on_main(std::function<void()> work);

}  // namespace velkorin
