#include "engine/Global.h"

#include "engine/JitterTables.h"
#include "engine/Matrix.h"
#include "engine/World.h"

namespace kestrel {

int EngineModuleInit() {
    static bool done = false;
    if (done) return 0;  // runs once per process
    done = true;
    // The world's lists and arrays exist with their start values; only the scratch matrix
    // is made here. Through World(): this may run before main, ahead of the world's unit.
    World().scratch.batch_matrix = std::make_shared<TMatrix>();
    return 0;
}

int TGlobal::AntiAlias(int samples) {
    aa_enabled = 1;
    if (samples == 0) {
        aa_enabled = 0;
        return 0;
    }
    int passes = 0;
    const float(*table)[2] = jitter_table(samples, passes);
    if (!table) {  // unsupported count: off, no passes
        aa_enabled = 0;
        aa_passes = 0;
        return 0;
    }
    aa_passes = passes;
    for (int i = 0; i < passes; ++i) {
        aa_jitter[i][0] = table[i][0];
        aa_jitter[i][1] = table[i][1];
    }
    return 0;
}

int TGlobal::AmbientLight(float red, float green, float blue) {
    ambient_red = red / 255.0f;
    ambient_green = green / 255.0f;
    ambient_blue = blue / 255.0f;
    return 0;
}

}  // namespace kestrel
