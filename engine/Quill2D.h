#pragma once
// The switch between the engine's 3D GL state and the platform's 2D drawing layer.

#include <string>

namespace kestrel {

// TQuill2D: class functions only. The 2D layer's state waits on the GL attribute and matrix
// stacks between EndCanvas2D (or graphics start-up) and the next BeginCanvas2D; a frame runs
// RenderWorld, BeginCanvas2D, 2D drawing, EndCanvas2D, flip. The two must alternate; a
// second BeginCanvas2D underflows the stacks (GL reports it and changes nothing). Without a
// GL context each function logs it and does nothing.
class TQuill2D {
public:
    TQuill2D() = delete;

    // Text in the platform's fixed font (8 pixels a character), top-left at window pixel
    // (x, y), from inside the 3D state: white, alpha blended, in its own 2D projection.
    // Leaves lighting on and blending and texturing off. Returns 0.
    static int Text(int x, int y, const std::string& text);
    // Gives the GL state back to the 2D layer. Returns 0.
    static int BeginCanvas2D();
    // Saves the 2D layer's state and re-applies the engine's 3D defaults. Returns 0.
    static int EndCanvas2D();
};

}  // namespace kestrel
