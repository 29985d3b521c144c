#include "engine/Utility.h"

float TUtility::UpdateValue(float current, float target, float fraction) {
    return current + (target - current) * fraction;
}
