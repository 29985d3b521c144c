#pragma once
// Umbrella header of the platform layer: window and GL context, input, clock, console,
// random numbers, pixmaps and image files, 2D drawing, streams, files, banks and lists.

#include "platform/degmath.h"
#include "platform/list.h"
#include "platform/draw2d.h"
#include "platform/font8x16.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/system.h"
#include "platform/stream.h"
#include "platform/files.h"
#include "platform/file_replacement.h"
#include "platform/bank.h"

namespace kestrel {

}  // namespace kestrel
