#pragma once
// Per-channel blend formulas: each combines two 8-bit channel values a and b (in that order)
// in 32-bit integer arithmetic. Inputs are not clamped; for inputs 0..255 every result lies in
// 0..255. Several divide by 256 (or 128) where 255 would be exact, so white * white is 254.

namespace kestrel {

// Start-up of the blend unit: runs once, a second call returns at once. Returns 0.
int BlendEntry();

int BlendLinearBurn(int a, int b);   // a + b - 255, at least 0
int BlendLinearDodge(int a, int b);  // a + b, at most 255
int BlendLinearLight(int a, int b);  // burn (a < 128) or dodge of b by 2a / 2(a - 128)
int BlendPinLight(int a, int b);     // darken (a < 128) or lighten of b by 2a / 2(a - 128)
int BlendVividLight(int a, int b);   // colour burn (a < 128) or colour dodge of b
int BlendHardMix(int a, int b);      // 0 or 255 by the vivid light of a and b
int BlendHardLight(int a, int b);    // overlay with the arguments swapped
int BlendScreen(int a, int b);
int BlendLighten(int a, int b);
int BlendDarken(int a, int b);
int BlendDifference(int a, int b);
int BlendNegation(int a, int b);
int BlendExclusion(int a, int b);
int BlendOverlay(int a, int b);
int BlendReflect(int a, int b);
int BlendColorBurn(int a, int b);
int BlendColorDodge(int a, int b);
int BlendSoftLight(int a, int b);
int BlendMultiply(int a, int b);
int BlendAverage(int a, int b);

}  // namespace kestrel
