#include "platform/list.h"

namespace kestrel {

}  // namespace kestrel
