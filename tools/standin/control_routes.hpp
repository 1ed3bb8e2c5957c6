#pragma once
// Routes through which a test in another process steers the stand-in service
// and sees what reached it:
//
//   POST /standin/script    {"method": "POST", "path": "/api/v1/media/upload", "status": 500, "body": "…",
//                            "delay_ms": 0, "hang": false, "times": -1, "file": ""}
//                           scripts that method and path (see Script; a "file" limits it to uploads of
//                           that file name); without status, delay and hang the route answers as usual again
//   GET  /standin/requests  {"requests": [{"method": "…", "path": "…", "file": "…"}, …]}
//                           every request so far in arrival order; "file" is the file name of a form's
//                           "file" part (empty when there is none)
#include "standin/standin.hpp"

namespace velkorin::standin {

void add_control_routes(Service& service);

}  // namespace velkorin::standin
