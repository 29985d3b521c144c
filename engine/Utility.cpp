/*
 * E.g. current 0, target 8 and fraction 0.25 give 2.
 */
#include "engine/Utility.h"

namespace kestrel {

float TUtility::UpdateValue(float current, float target, float fraction) {
    return current + (target - current) * fraction;
}

}  // namespace kestrel
