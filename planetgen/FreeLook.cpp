#include "planetgen/FreeLook.h"

#include <cmath>

#include "engine/CommandsScene.h"
#include "planetgen/ColorUtils.h"
#include "planetgen/QuaternionTurn.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace kestrel {

namespace {

enum Key : int {
    kLeft = 37,
    kUp = 38,
    kRight = 39,
    kDown = 40,
    kA = 65,
    kD = 68,
    kS = 83,
    kW = 87,
    kLeftShift = 160,
    kRightShift = 161,
};

int Held(int code) { return input_key_down(code) ? 1 : 0; }

// t^exponent keeping the sign of t.
float Shape(float t, float exponent) {
    return t >= 0.0f ? std::pow(t, exponent) : -std::pow(std::fabs(t), exponent);
}

}  // namespace

int FreeLook(const std::shared_ptr<TEntity>& entity, float speed, float exponent, float turn, float roll) {
    // Without a window there is no mouse to steer with, and its zero size would make the
    // turn rates NaN and the entity's angles with them.
    if (graphics_width() <= 0 || graphics_height() <= 0) return 0;
    const int forward = Held(kUp) - Held(kDown) + Held(kW) - Held(kS);
    const int side = Held(kLeft) - Held(kRight) + Held(kA) - Held(kD);
    const int boost = 10 * (Held(kLeftShift) + Held(kRightShift)) + 1;
    const float mx = MapRange(static_cast<float>(input_mouse_x()), 0.0f, static_cast<float>(graphics_width()), 1.0f, -1.0f);
    const float my = MapRange(static_cast<float>(input_mouse_y()), 0.0f, static_cast<float>(graphics_height()), -1.0f, 1.0f);
    TurnEntityQuaternion(entity, Shape(my, exponent) * turn, Shape(mx, exponent) * turn,
                         static_cast<float>(side) * roll, 0);
    MoveEntity(entity, 0.0f, 0.0f, static_cast<float>(forward) * speed * static_cast<float>(boost));
    return 0;
}

int CenterMouse() {
    input_move_mouse(graphics_width() / 2, graphics_height() / 2);
    return 0;
}

int CenterMouseReset() {
    CenterMouse();
    input_mouse_xspeed();
    input_mouse_yspeed();
    input_mouse_zspeed();
    return 0;
}

}  // namespace kestrel
