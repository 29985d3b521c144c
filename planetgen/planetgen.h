#pragma once
// Umbrella header of the planet generator.

#include "engine/engine.h"
