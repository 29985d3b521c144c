#pragma once
// What the GL driver is and offers, probed once when the graphics open, and its report.

#include <string>
#include <vector>

namespace kestrel {

// THardwareInfo: class-wide values only; never instantiated. Texts are UTF-8 (the driver's
// bytes read as Latin-1); flags are 1 when the extension name occurs anywhere in
// `extensions` (plain substring search), else 0. All empty/0 until GetInfo runs.
class THardwareInfo {
public:
    THardwareInfo() = delete;

    static std::string vendor, renderer, version, extensions;
    static int vbo_support, tex_compression_support, s3tc_support, anisotropic_support,
        multitexture_support, tex_env_combine_support, cube_map_support, depth_texture_support,
        vertex_program_support, fragment_program_support, shader_support, vertex_shader_support,
        fragment_shader_support, glsl_support;
    static int max_texture_units, max_texture_size, max_lights;

    // Reads the driver's strings, flags and limits. Needs a current GL context. Returns 0.
    static int GetInfo();
    // Stores `text` as the extension list and sets every flag from it (GetInfo uses this).
    static void SetExtensions(const std::string& text);
    // The report's lines in order, without line ends.
    static std::vector<std::string> ReportLines();
    // to_file != 0: (re)writes "KestrelLog.txt" in the current directory, one byte per
    // character, CR LF after each line (a file that cannot be written is reported on standard
    // error); 0: prints each line to the console. Returns 0.
    static int DisplayInfo(int to_file);
};

}  // namespace kestrel
