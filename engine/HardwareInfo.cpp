/*
 * Probes the current GL driver and keeps what it reports in class-wide fields, then formats those
 * fields as a report. GetInfo reads the vendor, renderer and version strings, hands the extension
 * string to SetExtensions to derive every support flag, and reads three integer limits.
 * ReportLines builds its text from whatever the fields hold when it is called, so calling it
 * before GetInfo gives empty strings and zeros. DisplayInfo sends those lines either to the
 * console or to a log file.
 */
#include "engine/HardwareInfo.h"

#include <GL/glew.h>

#include <cstdio>

#include "platform/stream.h"
#include "platform/system.h"
#include "platform/text.h"

namespace kestrel {

// Static storage for the class fields. Each starts empty or 0, and every reader sees that until
// GetInfo fills them.
std::string THardwareInfo::vendor;
std::string THardwareInfo::renderer;
std::string THardwareInfo::version;
std::string THardwareInfo::extensions;
int THardwareInfo::vbo_support = 0;
int THardwareInfo::tex_compression_support = 0;
int THardwareInfo::s3tc_support = 0;
int THardwareInfo::anisotropic_support = 0;
int THardwareInfo::multitexture_support = 0;
int THardwareInfo::tex_env_combine_support = 0;
int THardwareInfo::cube_map_support = 0;
int THardwareInfo::depth_texture_support = 0;
int THardwareInfo::vertex_program_support = 0;
int THardwareInfo::fragment_program_support = 0;
int THardwareInfo::shader_support = 0;
int THardwareInfo::vertex_shader_support = 0;
int THardwareInfo::fragment_shader_support = 0;
int THardwareInfo::glsl_support = 0;
int THardwareInfo::max_texture_units = 0;
int THardwareInfo::max_texture_size = 0;
int THardwareInfo::max_lights = 0;

namespace {

// The driver's text, one character per byte; null gives "".
std::string gl_text(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? string_from_bytes(reinterpret_cast<const char*>(s)) : std::string();
}

// Gives 1 when `name` occurs anywhere in `text`, else 0. It is a plain substring test, so a name
// that is the prefix of a longer listed name also matches.
int has(const std::string& text, const char* name) { return text.find(name) != std::string::npos ? 1 : 0; }

}  // namespace

void THardwareInfo::SetExtensions(const std::string& text) {
    extensions = text;
    vbo_support = has(text, "GL_ARB_vertex_buffer_object");
    tex_compression_support = has(text, "GL_ARB_texture_compression");
    s3tc_support = has(text, "GL_EXT_texture_compression_s3tc");
    anisotropic_support = has(text, "GL_EXT_texture_filter_anisotropic");
    multitexture_support = has(text, "GL_ARB_multitexture");
    // Either the EXT or the ARB name sets this flag.
    tex_env_combine_support = has(text, "GL_EXT_texture_env_combine") || has(text, "GL_ARB_texture_env_combine");
    cube_map_support = has(text, "GL_ARB_texture_cube_map");
    depth_texture_support = has(text, "GL_ARB_depth_texture");
    vertex_program_support = has(text, "GL_ARB_vertex_program");
    fragment_program_support = has(text, "GL_ARB_fragment_program");
    shader_support = has(text, "GL_ARB_shader_objects");
    vertex_shader_support = has(text, "GL_ARB_vertex_shader");
    fragment_shader_support = has(text, "GL_ARB_fragment_shader");
    glsl_support = has(text, "GL_ARB_shading_language_100");
    // Shader objects count only when both shader kinds are present: with GL_ARB_shader_objects but
    // no GL_ARB_fragment_shader, this flag ends up 0.
    if (!vertex_shader_support || !fragment_shader_support) shader_support = 0;
}

int THardwareInfo::GetInfo() {
    vendor = gl_text(GL_VENDOR);
    renderer = gl_text(GL_RENDERER);
    version = gl_text(GL_VERSION);
    // The extension text goes through SetExtensions so that the stored list and every flag derived
    // from it come from the same string.
    SetExtensions(gl_text(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &max_texture_units);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size);
    glGetIntegerv(GL_MAX_LIGHTS, &max_lights);
    return 0;
}

std::vector<std::string> THardwareInfo::ReportLines() {
    std::vector<std::string> lines = {
        "Kestrel Hardwareinfo:",
        "",
        "Vendor:         " + vendor,
        "Renderer:       " + renderer,
        "OpenGL-Version: " + version,
        "",
        "Max Texture Units: " + std::to_string(max_texture_units),
        "Max Texture Size:  " + std::to_string(max_texture_size),
        "Max Lights:        " + std::to_string(max_lights),
        "",
        "OpenGL Extensions:",
    };
    // One line per space-terminated name; text after the last space is not listed.
    std::size_t pos = 0;
    // Example: "A B " gives the lines A and B, while "A B" gives only A.
    for (std::size_t sp; (sp = extensions.find(' ', pos)) != std::string::npos; pos = sp + 1)
        lines.push_back(extensions.substr(pos, sp - pos));
    lines.push_back("");
    lines.push_back("- Ready -");
    return lines;
}

int THardwareInfo::DisplayInfo(int to_file) {
    const std::vector<std::string> lines = ReportLines();
    if (!to_file) {
        for (const std::string& line : lines) console_print(line);
        return 0;
    }
    // The file is opened for writing on each call, so any earlier log is replaced.
    StreamPtr out = stream_open_write("KestrelLog.txt");
    if (!out) {  // nothing else to write to; say so once
        std::fprintf(stderr, "DisplayInfo: cannot create KestrelLog.txt\n");
        return 0;
    }
    for (const std::string& line : lines) out->WriteLine(line);
    // A failing Close is taken to mean the write failed. The return value stays 0 either way.
    if (!out->Close()) std::fprintf(stderr, "DisplayInfo: cannot write KestrelLog.txt\n");
    return 0;
}

}  // namespace kestrel
