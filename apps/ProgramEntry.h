#pragma once
// The planet generator program: start-up, set-up and the interactive main loop.

#include <string>

namespace kestrel {

// The planet-type preset key of this program ("moon", "earth", "mars" or "arid"); set by the
// program's main before ProgramEntry.
extern std::string PlanetType;

// Runs the start-up once, opens the 1280 x 800 window, generates the first planet of
// `PlanetType` (seed 1) and runs the main loop until ESC or a close request; both end the
// process with exit code 0. When the window cannot be opened it says so in one line on
// standard error and returns 1 at once. A second call returns 0 at once.
int ProgramEntry();

}  // namespace kestrel
