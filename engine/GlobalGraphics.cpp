// TGlobal's graphics start-up and GL state switches (kept apart from the engine-wide lists
// so that code using only the lists does not pull in GL).
#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/HardwareInfo.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "platform/graphics.h"
#include "platform/system.h"

namespace kestrel {

int TGlobal::Graphics3D(int width, int height, int depth, int mode, int rate, int flags) {
    // -1 selects back, depth and accumulation buffers together; any other value is passed to
    // graphics_open unchanged.
    if (flags == -1) flags = GRAPHICS_BACKBUFFER | GRAPHICS_DEPTHBUFFER | GRAPHICS_ACCUMBUFFER;
    // Example: mode 1 with depth 0 opens with depth 16, while mode 2 with depth 32 opens with
    // depth 0.
    if (mode == 0 || mode == 1) {
        if (depth == 0) depth = 16;
    } else {
        depth = 0;
    }
    // The settings are stored before the open attempt, so they still hold the adjusted request
    // when opening fails.
    TGlobal::width = width;
    TGlobal::height = height;
    TGlobal::depth = depth;
    TGlobal::mode = mode;
    TGlobal::rate = rate;
    graphics_set_default_flags(GRAPHICS_BACKBUFFER);
    // On failure GraphicsInit is skipped, so no GL defaults are set and later guarded calls see no
    // context.
    if (!graphics_open(width, height, depth, rate, flags)) {  // no context: no GL calls
        std::fprintf(stderr, "Graphics3D: cannot open graphics %dx%d (depth %d, flags %d)\n", width, height,
                     depth, flags);
        return 0;
    }
    GraphicsInit();
    return 0;
}

int TGlobal::Wireframe(int enable) {
    if (!GLContextReady("Wireframe")) return 0;
    // Only front faces change, so back faces keep whatever polygon mode they had.
    glPolygonMode(GL_FRONT, enable ? GL_LINE : GL_FILL);
    return 0;
}

int TGlobal::GraphicsInit() {
    TTexture::TextureFilter("", TEX_COLOR | TEX_MIPMAPPED);
    const GLenum glew = glewInit();
    // A GLEW failure is only logged; the start-up goes on with whatever entry points exist.
    if (glew != GLEW_OK)
        debug_log(std::string("GraphicsInit: GLEW did not start: ") + reinterpret_cast<const char*>(glewGetErrorString(glew)));
    THardwareInfo::GetInfo();
    // Buffer objects only when the driver offers them and their entry points were loaded.
    const bool buffer_calls = glGenBuffersARB && glBindBufferARB && glBufferDataARB && glDeleteBuffersARB;
    vbo_enabled = THardwareInfo::vbo_support && buffer_calls ? 1 : 0;
    // Without the colour matrix stack glMatrixMode(GL_COLOR) is an error: the stacks skip it.
    World().settings.color_matrix = THardwareInfo::extensions.find("GL_ARB_imaging") != std::string::npos;
    // Saving before EnableStates keeps the state as it was before the engine's own switches.
    SaveStateStacks();
    EnableStates();
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Alpha testing, where it is enabled, keeps only fragments whose alpha is at least 0.5.
    glAlphaFunc(GL_GEQUAL, 0.5f);
    return 0;
}

int TGlobal::EnableStates() {
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glEnable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_NORMALIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    return 0;
}

void TGlobal::SaveStateStacks() {
    glPushAttrib(0xFFFFF);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    if (World().settings.color_matrix) {
        glMatrixMode(GL_COLOR);
        glPushMatrix();
    }
}

void TGlobal::RestoreStateStacks() {
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    // The colour matrix is popped only when color_matrix matches its value at the save, so each
    // pop pairs with a push.
    if (World().settings.color_matrix) {
        glMatrixMode(GL_COLOR);
        glPopMatrix();
    }
}

}  // namespace kestrel
