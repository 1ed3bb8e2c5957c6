#pragma once
// The X server going away. The toolkit's own reaction is to end the process
// on the spot; the program instead ends the way a close does, off the dead
// display, and then ends the process itself.
#include <functional>

namespace velkorin {

// Once the toolkit's display is open: `on_lost` runs, on the thread that found
// its connection gone (mostly the main thread), in place of the toolkit's
// exit. It is expected to end the process; should it return, the toolkit's
// reaction follows.
void watch_display_loss(std::function<void()> on_lost);

}  // namespace velkorin
