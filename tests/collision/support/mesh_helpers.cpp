/*
 * Builds collision meshes from triangle lists, giving each triangle three vertices of its own, and
 * lists the outward triangles of an axis-aligned box.
 */
#include "collision/support/mesh_helpers.h"

using namespace kestrel;

ColMeshPtr mesh_of_surfaces(const std::vector<std::vector<Tri>>& surfaces) {
    ColMeshSource* source = colmesh_source_new();
    // offset is not reset between surfaces. For surfaces of 1 and 2 triangles, the second
    // surface's indices run from 3 to 8.
    uint32_t offset = 0;
    // Surfaces are numbered 1, 2, … in list order.
    int number = 1;
    for (const std::vector<Tri>& tris : surfaces) {
        std::vector<uint32_t> indices;
        std::vector<float> coords;
        for (const Tri& t : tris)
            for (const Vec3& v : t) {
                indices.push_back(offset++);
                coords.insert(coords.end(), {v.x, v.y, v.z});
            }
        // Because no vertex is shared, the vertex count is three per triangle.
        colmesh_source_add_surface(source, static_cast<int>(tris.size()), static_cast<int>(tris.size() * 3),
                                   indices.data(), coords.data(), number++);
    }
    // The mesh is built before the source is freed. After that, ColMeshPtr owns the mesh and frees
    // it with colmesh_free.
    ColMeshPtr mesh(colmesh_build(source));
    colmesh_source_free(source);
    return mesh;
}

std::vector<Tri> box_triangles(Vec3 lo, Vec3 hi) {
    // Corner c: bit 0 selects hi.x, bit 1 hi.y, bit 2 hi.z. Quads wound so that normals face out.
    const auto corner = [&](int c) {
        return Vec3{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
    };
    // Each row is one face. For example, {2,3,1,0} all have bit 2 clear, so it is the z = lo face.
    // Each row is split into (q0,q1,q2) and (q0,q2,q3).
    static constexpr int kQuads[6][4] = {{2, 3, 1, 0}, {3, 7, 5, 1}, {7, 6, 4, 5},
                                         {6, 2, 0, 4}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    std::vector<Tri> tris;
    for (const auto& q : kQuads) {
        tris.push_back({corner(q[0]), corner(q[1]), corner(q[2])});
        tris.push_back({corner(q[0]), corner(q[2]), corner(q[3])});
    }
    return tris;
}
