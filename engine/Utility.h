#pragma once
// Small engine helpers.

namespace kestrel {

class TUtility {
public:
    TUtility() = delete;
    // One linear approach step: current + (target - current) * fraction.
    static float UpdateValue(float current, float target, float fraction);
};

}  // namespace kestrel
