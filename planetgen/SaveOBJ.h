#pragma once
// Wavefront OBJ export of a mesh.

#include <memory>
#include <string>

namespace kestrel {

class TMesh;

// Writes the mesh as OBJ text, lines ended by CR LF: every vertex's "v" line (API
// coordinates), then every "vn" (a zero or NaN component written as 0.0), then every "vt"
// (u and -v of set 0), then every face "f a/a b/b c/c" with file-wide 1-based indices; floats
// as "%#.9g". ".obj" is appended unless the name ends in it (any case). When the file cannot
// be written the reason goes to standard error and no file is left. Returns 0.
int SaveOBJ(const std::shared_ptr<TMesh>& mesh, const std::string& name);

}  // namespace kestrel
