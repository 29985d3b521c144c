#include "planetgen/Cam.h"

#include "platform/graphics.h"

namespace kestrel {

TCam::TCam() : Width(graphics_width()), Height(graphics_height()) {}

int TCam::Moved() const { return OX != X || OY != Y || OZ != Z ? 1 : 0; }

}  // namespace kestrel
