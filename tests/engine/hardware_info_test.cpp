/*
 * Tests THardwareInfo with no GL context by writing its static fields directly. SetExtensions
 * stores the extension text and sets the capability flags from it. ReportLines builds the report
 * from those fields. DisplayInfo writes the same lines to KestrelLog.txt with mode 1 or to
 * standard output with mode 0. The statics persist between tests, so tests reset the extension
 * text, and the file test also the vendor, when they finish.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/HardwareInfo.h"

using namespace kestrel;

namespace {

// Gathers the six capability flags so one case can compare them all together.
struct Flags {
    int vbo, multitexture, combine, shader, vertex_shader, fragment_shader;
};

Flags read_flags() {
    return {THardwareInfo::vbo_support, THardwareInfo::multitexture_support,
            THardwareInfo::tex_env_combine_support, THardwareInfo::shader_support,
            THardwareInfo::vertex_shader_support, THardwareInfo::fragment_shader_support};
}

TEST(HardwareInfo, FlagsFromExtensionText) {
    struct Case {
        std::string name, text;
        Flags want;
    };
    // shader_support needs shader objects, vertex and fragment shader all offered, while the
    // vertex and fragment flags each follow their own name. Either the ARB or the EXT combine name
    // sets combine.
    const std::vector<Case> cases = {
        {"empty", "", {0, 0, 0, 0, 0, 0}},
        {"vbo and multitexture", "GL_ARB_multitexture GL_ARB_vertex_buffer_object ", {1, 1, 0, 0, 0, 0}},
        {"ARB combine only", "GL_ARB_texture_env_combine", {0, 0, 1, 0, 0, 0}},
        {"EXT combine", "GL_EXT_texture_env_combine ", {0, 0, 1, 0, 0, 0}},
        {"shaders without fragment", "GL_ARB_shader_objects GL_ARB_vertex_shader ", {0, 0, 0, 0, 1, 0}},
        {"all shaders", "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader", {0, 0, 0, 1, 1, 1}},
        {"shader parts without objects", "GL_ARB_vertex_shader GL_ARB_fragment_shader", {0, 0, 0, 0, 1, 1}},
        // A name that only prefixes a longer offered name still counts (substring search).
        {"prefix of a longer name", "GL_ARB_multitextureX GL_ARB_vertex_buffer_object_extra", {1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        THardwareInfo::SetExtensions(c.text);
        const Flags f = read_flags();
        EXPECT_EQ(THardwareInfo::extensions, c.text) << c.name;
        EXPECT_EQ(f.vbo, c.want.vbo) << c.name;
        EXPECT_EQ(f.multitexture, c.want.multitexture) << c.name;
        EXPECT_EQ(f.combine, c.want.combine) << c.name;
        EXPECT_EQ(f.shader, c.want.shader) << c.name;
        EXPECT_EQ(f.vertex_shader, c.want.vertex_shader) << c.name;
        EXPECT_EQ(f.fragment_shader, c.want.fragment_shader) << c.name;
    }
    THardwareInfo::SetExtensions("");
}

// These are the eleven fixed head lines for the field values set below. ReportLines adds the
// listed names, a blank line and "- Ready -", so a report with no names has 13 lines.
const std::vector<std::string> kHead = {"Kestrel Hardwareinfo:", "", "Vendor:         V", "Renderer:       R",
                                         "OpenGL-Version: 1.5", "", "Max Texture Units: 4",
                                         "Max Texture Size:  2048", "Max Lights:        8", "",
                                         "OpenGL Extensions:"};

TEST(HardwareInfo, ReportListsSpaceEndedNames) {
    THardwareInfo::vendor = "V";
    THardwareInfo::renderer = "R";
    THardwareInfo::version = "1.5";
    THardwareInfo::max_texture_units = 4;
    THardwareInfo::max_texture_size = 2048;
    THardwareInfo::max_lights = 8;
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // A name is ended by a space: two spaces in a row list an empty name, and a lone space lists
    // one empty line.
    const std::vector<Case> cases = {
        {"GL_A GL_B ", {"GL_A", "GL_B"}},
        {"GL_A GL_B", {"GL_A"}},  // text after the last space is not listed
        {"GL_A  GL_B ", {"GL_A", "", "GL_B"}},
        {"", {}},
        {" ", {""}},
    };
    for (const Case& c : cases) {
        THardwareInfo::SetExtensions(c.text);
        std::vector<std::string> want = kHead;
        want.insert(want.end(), c.names.begin(), c.names.end());
        want.push_back("");
        want.push_back("- Ready -");
        EXPECT_EQ(THardwareInfo::ReportLines(), want) << "extensions '" << c.text << "'";
    }
}

// Runs the test body in a fresh temporary directory and goes back afterwards.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        // The process id keeps concurrent runs apart. TearDown returns to the old directory before
        // removing this one, so later tests do not run in a deleted directory.
        dir_ = std::filesystem::temp_directory_path() / ("hwinfo_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static std::string slurp(const char* name) {
        std::ifstream in(name, std::ios::binary);
        // Binary mode keeps the CR bytes; a missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path old_, dir_;
};

TEST_F(InTempDir, ReportFileIsRewrittenWithCrLfAndLatin1Bytes) {
    THardwareInfo::vendor = "Caf\xC3\xA9";  // UTF-8 e-acute: one byte 0xE9 in the file
    THardwareInfo::renderer = "R";
    THardwareInfo::version = "2.1";
    THardwareInfo::max_texture_units = 8;
    THardwareInfo::max_texture_size = 16384;
    THardwareInfo::max_lights = 8;
    // Three names end in a space and are listed. The last has no trailing space and is left out,
    // whatever the names themselves say.
    THardwareInfo::SetExtensions("GL_ONE GL_TWO GL_THREE_PARTIAL_IS_DROPPED GL_LONGER_NAME_WITHOUT_SPACE");
    EXPECT_EQ(THardwareInfo::DisplayInfo(1), 0);
    const std::string first = slurp("KestrelLog.txt");

    THardwareInfo::SetExtensions("GL_ONE ");
    THardwareInfo::DisplayInfo(1);
    const std::string want =
        "Kestrel Hardwareinfo:\r\n\r\nVendor:         Caf\xE9\r\nRenderer:       R\r\n"
        "OpenGL-Version: 2.1\r\n\r\nMax Texture Units: 8\r\nMax Texture Size:  16384\r\n"
        "Max Lights:        8\r\n\r\nOpenGL Extensions:\r\nGL_ONE\r\n\r\n- Ready -\r\n";
    // The file holds only the second report, so DisplayInfo(1) replaces the file instead of
    // appending to it.
    EXPECT_EQ(slurp("KestrelLog.txt"), want) << "second report replaces the first";
    EXPECT_NE(first.find("GL_THREE_PARTIAL_IS_DROPPED\r\n"), std::string::npos);
    EXPECT_EQ(first.find("GL_LONGER"), std::string::npos);

    // The console gets the same lines, the text kept as UTF-8.
    testing::internal::CaptureStdout();
    EXPECT_EQ(THardwareInfo::DisplayInfo(0), 0);
    std::string utf8 = want;
    // The file carried the single byte 0xE9 in the vendor. The console expectation puts back the
    // two UTF-8 bytes and keeps everything else, CRs included.
    utf8.replace(utf8.find('\xE9'), 1, "\xC3\xA9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), utf8);
    THardwareInfo::SetExtensions("");
    THardwareInfo::vendor.clear();
}

}  // namespace
