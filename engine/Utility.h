#pragma once
// Small engine helpers.

class TUtility {
public:
    TUtility() = delete;
    // One linear approach step: current + (target - current) * fraction.
    static float UpdateValue(float current, float target, float fraction);
};
