#pragma once
// Test helper: one reset of the whole engine world.

// Frees every listed entity and texture, then empties every list and table of TGlobal:
// entities, cameras, lights, pickables, collision pairs and type lists, batch meshes (back to
// 10 empty slots), textures and texture filters (none left, not even the default one).
void ResetWorld();
