#pragma once
// Colour packing for 32-bit 0xAARRGGBB pixels and small numeric helpers of the main unit.

namespace kestrel {

// Channels of an 0xAARRGGBB value, each 0..255; the value is read as unsigned, so a negative
// int still yields alpha 0..255.
int GetAlpha(int argb);
int GetRed(int argb);
int GetGreen(int argb);
int GetBlue(int argb);
// Packs parts 0..255 without masking them: a larger part spills into its neighbour.
int CombineARGB(int a, int r, int g, int b);
int CombineRGB(int r, int g, int b);  // alpha 0

// Linear map of v from [from_low, from_high] onto [to_low, to_high], in double precision and
// returned as float; no clamping, and from_high may lie below from_low. Equal from bounds
// divide by zero (outside the contract).
float MapRange(float v, float from_low, float from_high, float to_low, float to_high);
// One wrapping step into [low, low + range]: v + range below low, v - range above
// low + range; a value more than one range outside stays outside.
float WrapValue(float v, float low, float range);
// Euclidean distance of two points.
float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2);

}  // namespace kestrel
