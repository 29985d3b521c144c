/*
 * Checks on a live OpenGL context that Graphics3D leaves the engine's render state, buffers and
 * hardware probe as expected, and that state-stack save and restore, the wireframe switch and the
 * hardware report file behave. The fixture opens one window per process in SetUpTestSuite and
 * keeps its return value and the GL error read right after opening. SetUp then requires the
 * context before each test. All tests share that context and the TGlobal and THardwareInfo
 * statics, so a test that changes GL state either restores it or, like the wireframe cases, ends
 * on the default.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/HardwareInfo.h"
#include "engine/TextureFilter.h"
#include "platform/graphics.h"

using namespace kestrel;

namespace {

// Opens the program's window once per process and remembers the GL error it left.
class EngineWindow : public ::testing::Test {
protected:
    // Runs once before the suite's first test. When a context already exists the window is not
    // reopened, and result_ and error_after_open_ keep their initial -1 and GL_NO_ERROR.
    static void SetUpTestSuite() {
        if (graphics_has_context()) return;
        result_ = TGlobal::Graphics3D(1280, 800, 32, 2, 60, -1);
        // Read at once because the GL error flag stays set until queried; otherwise a later
        // glGetError in some test would report an error left by the open.
        error_after_open_ = glGetError();
    }
    void SetUp() override { ASSERT_TRUE(graphics_has_context()) << "no window under this display"; }

    // Starts v at -1 so that a query which writes nothing reads as -1 rather than an uninitialised
    // value.
    static GLint get_int(GLenum name) {
        GLint v = -1;
        glGetIntegerv(name, &v);
        return v;
    }
    static inline int result_ = -1;
    static inline GLenum error_after_open_ = GL_NO_ERROR;
};

TEST_F(EngineWindow, Graphics3DOpensTheWindowInTheEngineState) {
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(error_after_open_, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(graphics_width(), 1280);
    EXPECT_EQ(graphics_height(), 800);
    // Mode 2 forces a window: depth 0.
    EXPECT_EQ(TGlobal::width, 1280);
    EXPECT_EQ(TGlobal::height, 800);
    EXPECT_EQ(TGlobal::depth, 0);
    EXPECT_EQ(TGlobal::mode, 2);
    EXPECT_EQ(TGlobal::rate, 60);

    // Flags -1: back, depth and accumulation buffers.
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    EXPECT_TRUE(doubled);
    EXPECT_GT(get_int(GL_DEPTH_BITS), 0);
    EXPECT_GT(get_int(GL_ACCUM_RED_BITS), 0);

    // Each listed capability must be on. The failure message prints the enum in hex to name the
    // one that failed.
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_FOG, GL_CULL_FACE, GL_SCISSOR_TEST, GL_NORMALIZE,
                       GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY})
        EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FLOAT_EQ(ref, 0.5f);
    GLfloat clear_depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear_depth);
    EXPECT_FLOAT_EQ(clear_depth, 1.0f);
    EXPECT_EQ(get_int(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);
    EXPECT_EQ(get_int(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_EQ(get_int(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);

    // The 2D layer's state waits one level down on every stack.
    EXPECT_EQ(get_int(GL_ATTRIB_STACK_DEPTH), 1);
    EXPECT_EQ(get_int(GL_CLIENT_ATTRIB_STACK_DEPTH), 1);
    // Matrix stacks start at depth 1 and attribute stacks at 0, so 2 and 1 both mean exactly one
    // push above the start.
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 2);
    EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), 2);
    EXPECT_EQ(get_int(GL_TEXTURE_STACK_DEPTH), 2);

    // llvmpipe offers buffer objects.
    EXPECT_EQ(THardwareInfo::vbo_support, 1);
    EXPECT_EQ(TGlobal::vbo_enabled, 1);

    // The empty-text filter that marks every later texture colour + mipmapped.
    const auto filters = TGlobal::texture_filters.ToVector();
    EXPECT_TRUE(std::any_of(filters.begin(), filters.end(),
                            [](const auto& f) { return f->text.empty() && f->flags == 9; }));
}

TEST_F(EngineWindow, StateStacksSaveAndRestoreOneForOne) {
    GLfloat projection[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const GLint depth_before = get_int(GL_ATTRIB_STACK_DEPTH);

    // SaveStateStacks must raise the server attribute stack by exactly one. The changes below
    // touch server state, client state and the projection matrix, so every kind of stack is
    // checked on restore.
    TGlobal::SaveStateStacks();
    EXPECT_EQ(get_int(GL_ATTRIB_STACK_DEPTH), depth_before + 1);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_ALWAYS);
    glDisableClientState(GL_NORMAL_ARRAY);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(5, 6, 7);
    TGlobal::RestoreStateStacks();

    // A pop with nothing pushed would raise GL_STACK_UNDERFLOW, so no error here means each
    // restore matched a save.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(get_int(GL_ATTRIB_STACK_DEPTH), depth_before);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(get_int(GL_DEPTH_FUNC), GL_LEQUAL);
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    // std::equal compares exactly, so the projection must come back as the saved values, not as a
    // recomputed matrix.
    EXPECT_TRUE(std::equal(projection, projection + 16, after));
}

TEST_F(EngineWindow, WireframeSwitchesFrontFacesOnly) {
    struct Case {
        int enable;
        GLint front;
    };
    // Any nonzero value, -3 included, turns front faces to lines. The list ends on 0 so later
    // tests see filled polygons again.
    for (const Case c : std::vector<Case>{{1, GL_LINE}, {0, GL_FILL}, {-3, GL_LINE}, {0, GL_FILL}}) {
        EXPECT_EQ(TGlobal::Wireframe(c.enable), 0);
        GLint modes[2] = {-1, -1};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], c.front) << "enable " << c.enable;
        EXPECT_EQ(modes[1], GL_FILL) << "back faces stay filled, enable " << c.enable;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(EngineWindow, ProbeAndReportFileOfTheRealDriver) {
    EXPECT_FALSE(THardwareInfo::vendor.empty());
    EXPECT_FALSE(THardwareInfo::renderer.empty());
    EXPECT_EQ(THardwareInfo::multitexture_support, 1);
    EXPECT_EQ(THardwareInfo::max_lights, 8);
    EXPECT_GE(THardwareInfo::max_texture_units, 2);
    EXPECT_GE(THardwareInfo::max_texture_size, 1024);

    const auto old = std::filesystem::current_path();
    // The process id keeps concurrent runs out of one directory. DisplayInfo(1) writes
    // KestrelLog.txt into the current directory, hence the change of directory around it.
    const auto dir = std::filesystem::temp_directory_path() / ("hwreport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    THardwareInfo::DisplayInfo(1);
    std::ifstream in("KestrelLog.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // getline strips only the LF, so every line must still end in a CR. An empty line means a
        // bare LF and stops the test.
        ASSERT_FALSE(line.empty()) << "line " << lines.size() << " lacks its CR";
        EXPECT_EQ(line.back(), '\r');
        lines.push_back(line.substr(0, line.size() - 1));
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);

    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[2], "Vendor:         " + THardwareInfo::vendor);
    EXPECT_EQ(lines[8], "Max Lights:        8");
    const auto spaces = std::count(THardwareInfo::extensions.begin(), THardwareInfo::extensions.end(), ' ');
    // The report has 13 fixed lines plus one line per space in the extension text, since a name is
    // listed only when a space ends it.
    EXPECT_EQ(lines.size(), 13u + static_cast<std::size_t>(spaces));
    EXPECT_EQ(lines.back(), "- Ready -");
}

}  // namespace
