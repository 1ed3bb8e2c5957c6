#pragma once
// A new web view paints its page once the page has loaded. Before that it
// could only paint an empty document, and each of those window-sized copies
// runs on the main thread that also serves the page its files, so the load
// waited for every one of them.
#include <webkit2/webkit2.h>

namespace velkorin {

// Until the view's next load finishes (or its web process ends), the view
// leaves its area to the window's background; then it paints at once.
void hold_paint_until_loaded(WebKitWebView* view);

}  // namespace velkorin
