// One of the four planet generator programs; KESTREL_PLANET_TYPE names its planet type.

#include <cstdio>

#include "apps/ProgramEntry.h"
#include "apps/ProgramMain.h"
#include "planetgen/planetgen.h"

#ifndef KESTREL_PLANET_TYPE
#error "KESTREL_PLANET_TYPE must name the program's planet type"
#endif

using namespace kestrel;

int main() {
    // Platform start-up: the program's own folder becomes the working directory, so brush
    // images and saved maps sit beside the program wherever it is started from.
    if (!app_set_working_dir_to_program_dir())
        std::fprintf(stderr, "Cannot make the program's folder the working directory\n");
    PlanetType = KESTREL_PLANET_TYPE;
    return ProgramMain(ProgramEntry);
}
