#include "collision/collision.h"

namespace kestrel {

}  // namespace kestrel
