#pragma once
// Free-look steering of an entity with the mouse and the keyboard.

#include <memory>

namespace kestrel {

class TEntity;

// One frame of free-look, meant to run once per frame. The mouse's offset from the window
// centre, mapped to -1..1 (x: 1 at the left edge, y: 1 at the bottom) and raised to
// `exponent` keeping its sign, times `turn` gives the pitch and yaw turned (degrees, through
// TurnEntityQuaternion mode 0). Up/W and Down/S move along the entity's z axis by `speed`
// (x 11 with one Shift held, x 21 with both); Left/A and Right/D roll by `roll`. Returns 0.
int FreeLook(const std::shared_ptr<TEntity>& entity, float speed, float exponent, float turn, float roll);
// Moves the mouse to the window centre (integer halves of its size). Returns 0.
int CenterMouse();
// CenterMouse, then reads and drops the mouse x, y and wheel speeds, so the next readings
// start from the centre. Returns 0.
int CenterMouseReset();

}  // namespace kestrel
