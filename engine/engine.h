#pragma once
// Umbrella header of the 3D engine.

#include "platform/platform.h"
#include "engine/Global.h"
