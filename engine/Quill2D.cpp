/*
 * Switches GL state between the engine's 3D rendering and the platform's 2D layer, and draws
 * overlay text from inside the 3D state.
 */
#include "engine/Quill2D.h"

#include <GL/glew.h>

#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/HardwareInfo.h"
#include "platform/draw2d.h"

namespace kestrel {

int TQuill2D::Text(int x, int y, const std::string& text) {
    if (!GLContextReady("Text")) return 0;
    if (THardwareInfo::multitexture_support) {
        // With multitexturing, unit 0 is made active for both texture and client-array state
        // before drawing.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // Lighting is turned off so the white glColor shows unchanged.
    glDisable(GL_LIGHTING);
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    // Not the last surface's blend function: the font's alpha decides.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_text_overlay(text, x, y);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    return 0;
}

int TQuill2D::BeginCanvas2D() {
    if (!GLContextReady("BeginCanvas2D")) return 0;
    TGlobal::RestoreStateStacks();
    return 0;
}

int TQuill2D::EndCanvas2D() {
    if (!GLContextReady("EndCanvas2D")) return 0;
    // The state is saved before the 3D defaults are set, so the next BeginCanvas2D restores the 2D
    // layer's own state.
    TGlobal::SaveStateStacks();
    TGlobal::EnableStates();
    glDisable(GL_TEXTURE_2D);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glAlphaFunc(GL_GEQUAL, 0.5f);
    return 0;
}

}  // namespace kestrel
