#include "engine/Mesh.h"

namespace kestrel {

// Drawing of a mesh's surfaces comes with the renderer; until then a mesh draws nothing.
int TMesh::Update() { return 0; }

}  // namespace kestrel
