#pragma once
// The engine's one guard for GL work.

namespace kestrel {

// True when the engine's GL context is current. Without one it says "<operation>: no
// graphics context" through the debug log and gives false; the caller then makes no GL call
// and returns its safe result (0, null or nothing changed).
bool GLContextReady(const char* operation);

}  // namespace kestrel
