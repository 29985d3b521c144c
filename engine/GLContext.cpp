/*
 * Checks that a graphics context exists before GL work, logging the named operation when it does
 * not.
 */
#include "engine/GLContext.h"

#include <string>

#include "platform/graphics.h"
#include "platform/system.h"

namespace kestrel {

bool GLContextReady(const char* operation) {
    if (graphics_has_context()) return true;
    debug_log(std::string(operation) + ": no graphics context");
    return false;
}

}  // namespace kestrel
