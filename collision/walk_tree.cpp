#include "collision/walk_tree.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "collision/colmesh.h"

namespace kestrel {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Joins b into `into`; the empty box changes nothing.
void box_join(Box3& into, const Box3& b) {
    into.min = {std::min(into.min.x, b.min.x), std::min(into.min.y, b.min.y), std::min(into.min.z, b.min.z)};
    into.max = {std::max(into.max.x, b.max.x), std::max(into.max.y, b.max.y), std::max(into.max.z, b.max.z)};
}

// A triangle with a vertex that is not finite has no finite normal: no test accepts it.
bool finite_triangle(const ColMesh& mesh, const ColMeshTriangle& tri) {
    return vec3_finite(mesh.verts[tri.vert0]) && vec3_finite(mesh.verts[tri.vert1]) &&
           vec3_finite(mesh.verts[tri.vert2]);
}

// Sets the node's frame from the bounds of its children.
void set_frame(WalkNode& node, const Box3& box) {
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int a = 0; a < 3; ++a) {
        node.origin[a] = lo[a];
        // Divided before subtracting, so that the extent of a huge box stays finite.
        float scale = float(double(hi[a]) / 255.0 - double(lo[a]) / 255.0);
        while (lo[a] + 255.0f * scale < hi[a]) scale = std::nextafter(scale, kInf);
        node.scale[a] = scale;
    }
    node.origin[3] = node.scale[3] = 0;
}

// Child c's box [lo, hi] on axis a: the low byte rounded down and the high byte up until the
// walk's own arithmetic covers the box.
void quantize(WalkNode& node, int a, int c, float lo, float hi) {
    const float origin = node.origin[a], scale = node.scale[a];
    const auto at = [&](int q) { return origin + float(q) * scale; };
    int qlo = 0, qhi = 0;
    if (scale > 0) {  // else a flat node: every child lies in the plane at origin
        qlo = std::clamp(int(std::floor((double(lo) - origin) / scale)), 0, 255);
        qhi = std::clamp(int(std::ceil((double(hi) - origin) / scale)), 0, 255);
    }
    while (qlo > 0 && at(qlo) > lo) --qlo;
    while (qhi < 255 && at(qhi) < hi) ++qhi;
    assert(at(qlo) <= lo && at(qhi) >= hi && "walk_tree_build: quantized box must hold its child");
    node.q[a][c] = uint8_t(qlo);
    node.q[3 + a][c] = uint8_t(qhi);
}

WalkNode make_node(const Box3* boxes, int count, uint32_t first, bool packets) {
    WalkNode node{};
    Box3 box = box3_empty();
    for (int c = 0; c < count; ++c) box_join(box, boxes[c]);
    set_frame(node, box);
    for (int c = 0; c < kWalkWidth; ++c) {
        if (c >= count) {  // never read: the walk stops at count
            for (int a = 0; a < 3; ++a) node.q[a][c] = 255, node.q[3 + a][c] = 0;
            continue;
        }
        quantize(node, 0, c, boxes[c].min.x, boxes[c].max.x);
        quantize(node, 1, c, boxes[c].min.y, boxes[c].max.y);
        quantize(node, 2, c, boxes[c].min.z, boxes[c].max.z);
    }
    node.first = first;
    node.count = uint8_t(count);
    node.packets = packets ? 1 : 0;
    return node;
}

class Builder {
public:
    Builder(WalkTree& tree, const ColMesh& mesh) : tree_(tree), mesh_(mesh), spans_(mesh.nodes.size()) {}

    // The packets of every leaf, in leaf order, so that a subtree's packets are one range; and
    // each binary node's range and bounds.
    void Packets() {
        size_t packets = 0;
        for (const ColMeshNode* leaf : mesh_.leaves) packets += (leaf->tris.size() + 3) / 4;
        tree_.packets.reserve(packets);
        for (const ColMeshNode* leaf : mesh_.leaves) {
            Span& span = spans_[Index(leaf)];
            span.first = static_cast<uint32_t>(tree_.packets.size());
            const uint32_t n = static_cast<uint32_t>(leaf->tris.size());
            const uint32_t runs = (n + 3) / 4;
            uint32_t pos = static_cast<uint32_t>(leaf->tris.data() - mesh_.leaf_tris.data());
            for (uint32_t r = 0; r < runs; ++r) {
                const uint32_t len = n / runs + (r < n % runs ? 1 : 0);
                Packet(pos, len);
                pos += len;
            }
            span.end = static_cast<uint32_t>(tree_.packets.size());
        }
        box_of_packet_.resize(tree_.packets.size());
        for (size_t p = 0; p < tree_.packets.size(); ++p) box_of_packet_[p] = PacketBox(tree_.packets[p]);
    }

    // Range and bounds of every binary node below `node`.
    const Box3& Spans(const ColMeshNode* node) {
        Span& span = spans_[Index(node)];
        if (node->left) {
            const Box3 left = Spans(node->left), right = Spans(node->right);
            span.first = spans_[Index(node->left)].first;
            span.end = spans_[Index(node->right)].end;
            span.box = left;
            box_join(span.box, right);
        } else {
            span.box = box3_empty();
            for (uint32_t p = span.first; p < span.end; ++p) box_join(span.box, box_of_packet_[p]);
        }
        return span.box;
    }

    // Fills nodes[at] for `node`, whose range is not empty; its children are appended after it.
    void Build(const ColMeshNode* node, size_t at) {
        const Span& span = spans_[Index(node)];
        if (span.end - span.first <= kWalkWidth) {  // one node over all its packets
            tree_.nodes[at] = make_node(&box_of_packet_[span.first], int(span.end - span.first), span.first, true);
            return;
        }
        // Open the biggest subtree while there is room and a subtree of more than eight packets,
        // keeping leaf order; subtrees that hold nothing drop out.
        const ColMeshNode* kids[kWalkWidth] = {node->left, node->right};
        int n = 2;
        for (;;) {
            int open = -1;
            uint32_t most = kWalkWidth;
            for (int c = 0; c < n; ++c)
                if (kids[c]->left && Size(kids[c]) > most) open = c, most = Size(kids[c]);
            if (open < 0 || n == kWalkWidth) break;
            std::copy_backward(kids + open + 1, kids + n, kids + n + 1);
            kids[open + 1] = kids[open]->right;
            kids[open] = kids[open]->left;
            ++n;
        }
        int used = 0;
        Box3 boxes[kWalkWidth];
        for (int c = 0; c < n; ++c)
            if (Size(kids[c]) > 0) kids[used] = kids[c], boxes[used] = spans_[Index(kids[c])].box, ++used;
        const size_t first = tree_.nodes.size();
        tree_.nodes.resize(first + used);
        for (int c = 0; c < used; ++c) Build(kids[c], first + c);
        tree_.nodes[at] = make_node(boxes, used, static_cast<uint32_t>(first), false);
    }

private:
    struct Span {
        uint32_t first = 0, end = 0;  // packets [first, end)
        Box3 box = box3_empty();
    };

    size_t Index(const ColMeshNode* node) const { return static_cast<size_t>(node - mesh_.nodes.data()); }
    uint32_t Size(const ColMeshNode* node) const {
        const Span& s = spans_[Index(node)];
        return s.end - s.first;
    }

    // Appends the packet of leaf_tris[first .. first + len) unless none of it can be hit.
    void Packet(uint32_t first, uint32_t len) {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        TriPacket p{};
        p.first = first;
        p.count = len;
        double edge2 = 0;
        bool any = false;
        for (uint32_t lane = 0; lane < 4; ++lane) {
            Vec3 v[3] = {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}};
            if (lane < len) {
                const ColMeshTriangle& tri = mesh_.tris[mesh_.leaf_tris[first + lane]];
                p.surface[lane] = tri.surface;
                p.index[lane] = tri.index;
                if (finite_triangle(mesh_, tri)) {
                    any = true;
                    v[0] = mesh_.verts[tri.vert0], v[1] = mesh_.verts[tri.vert1], v[2] = mesh_.verts[tri.vert2];
                    for (int k = 0; k < 3; ++k) {
                        const Vec3 e = v[(k + 1) % 3];
                        const double dx = double(e.x) - v[k].x, dy = double(e.y) - v[k].y, dz = double(e.z) - v[k].z;
                        edge2 = std::max(edge2, dx * dx + dy * dy + dz * dz);
                    }
                }
            }
            for (int k = 0; k < 3; ++k) {
                p.v[k][0][lane] = v[k].x;
                p.v[k][1][lane] = v[k].y;
                p.v[k][2][lane] = v[k].z;
            }
        }
        if (!any) return;
        // Rounded up, so that the walk's tolerances never come out smaller than the edges need.
        p.edge = std::nextafter(float(std::sqrt(edge2)), kInf);
        tree_.packets.push_back(p);
    }

    static Box3 PacketBox(const TriPacket& p) {
        Box3 box = box3_empty();
        for (int k = 0; k < 3; ++k)
            for (int lane = 0; lane < 4; ++lane) box3_add(box, {p.v[k][0][lane], p.v[k][1][lane], p.v[k][2][lane]});
        return box;
    }

    WalkTree& tree_;
    const ColMesh& mesh_;
    std::vector<Span> spans_;  // per binary node, by its index in mesh.nodes
    std::vector<Box3> box_of_packet_;
};

}  // namespace

void walk_tree_build(WalkTree& tree, const ColMesh& mesh) {
    tree = WalkTree{};
    if (!mesh.root || mesh.tris.empty()) return;  // nothing to walk
    Builder builder(tree, mesh);
    builder.Packets();
    tree.bounds = builder.Spans(mesh.root);
    if (tree.packets.empty()) return;  // no triangle can be hit
    tree.nodes.reserve(tree.packets.size() / 4 + 16);
    tree.nodes.resize(1);
    builder.Build(mesh.root, 0);
    tree.nodes.shrink_to_fit();
}

}  // namespace kestrel
