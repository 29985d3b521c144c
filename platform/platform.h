#pragma once
// Umbrella header of the platform layer: window and GL context, input, clock, console,
// random numbers, pixmaps and image files, 2D drawing, streams, files, banks and lists.

#include "platform/list.h"
