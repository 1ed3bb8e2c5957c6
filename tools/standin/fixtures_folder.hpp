#pragma once

namespace velkorin::standin {

// The insight screens' fixtures, read from the source tree (the stand-in only
// runs beside it). Only fixtures_folder.cpp, a small file compiled alone, names
// the folder, so that main.cpp compiles alike in every checkout and the shared
// compiler cache serves it to a fresh clone.
const char* fixtures_folder();

}  // namespace velkorin::standin
