/*
 * Precomputes triangle orders of a mesh's first surface, sorted by coordinate along x, z and
 * optionally y; each update then rewrites the surface's triangles in the order for the camera's
 * dominant view axis. Zorderize must run before UpdateZorder. The banks hold vertex indices as
 * they were at that time, and prev keeps the surface from being rebuilt while the axis and sign
 * stay the same.
 */
#include "planetgen/Zorder.h"

#include <cmath>

#include "engine/CommandsGeometry.h"
#include "engine/CommandsScene.h"
#include "engine/Surface.h"
#include "platform/degmath.h"
#include "platform/system.h"

namespace kestrel {

namespace {

constexpr int kRecord = 6;  // three 16-bit corners
constexpr int kKey = 4;     // one float

void SwapRecords(TBank& records, int i, int j) {
    for (int k = 0; k < kRecord; k += 2) {
        const int a = records.PeekShort(i * kRecord + k);
        records.PokeShort(i * kRecord + k, records.PeekShort(j * kRecord + k));
        records.PokeShort(j * kRecord + k, a);
    }
}

void SwapKeys(TBank& keys, int i, int j) {
    const float a = keys.PeekFloat(i * kKey);
    keys.PokeFloat(i * kKey, keys.PeekFloat(j * kKey));
    keys.PokeFloat(j * kKey, a);
}

// The order bank of one axis (0 x, 1 y, 2 z), sorted by descending coordinate sum.
BankPtr AxisOrder(const std::shared_ptr<TSurface>& surf, int n_tris, int axis) {
    // n_tris is the last index, so there are n_tris + 1 entries; with no triangles n_tris is -1
    // and both banks are empty.
    BankPtr keys = bank_create(kKey * (n_tris + 1));
    BankPtr order = bank_create(kRecord * (n_tris + 1));
    for (int t = 0; t <= n_tris; ++t) {
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const int v = TriangleVertex(surf, t, k);
            order->PokeShort(t * kRecord + 2 * k, v);
            c[k] = axis == 0 ? VertexX(surf, v) : axis == 1 ? VertexY(surf, v) : VertexZ(surf, v);
        }
        // The sum of the three coordinates is three times the centroid's coordinate, so it ranks
        // triangles along the axis.
        keys->PokeFloat(t * kKey, (c[0] + c[1]) + c[2]);
    }
    // An empty bank is skipped, so QuickSortTriangles never reads offset 0 of a zero-byte bank.
    if (keys->Size() > 0) QuickSortTriangles(*keys, *order, 0, n_tris);
    return order;
}

}  // namespace

std::shared_ptr<TZorder> Zorderize(const std::shared_ptr<TMesh>& mesh, int include_y) {
    auto z = std::make_shared<TZorder>();
    z->mesh = mesh;
    z->surf = GetSurface(mesh, 1);
    if (!z->surf) runtime_error("Zorderize(): No surface found!");
    z->include_y = include_y;
    z->n_tris = CountTriangles(z->surf) - 1;
    z->x = AxisOrder(z->surf, z->n_tris, 0);
    if (include_y != 0) z->y = AxisOrder(z->surf, z->n_tris, 1);
    z->z = AxisOrder(z->surf, z->n_tris, 2);
    return z;
}

int UpdateZorder(const std::shared_ptr<TZorder>& zorder, const std::shared_ptr<TEntity>& camera) {
    TZorder& zo = *zorder;
    TFormVector(0.0f, 0.0f, 1.0f, camera, nullptr);
    const float dx = TFormedX(), dz = TFormedZ();
    // Without include_y, dy is 0, so ay > az never holds and the absent y bank is never chosen.
    const float dy = zo.include_y == 0 ? 0.0f : TFormedY();
    const float ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
    const TBank* bank = nullptr;
    int code = 0;
    if (ax > az && ax > ay) {
        bank = zo.x.get();
        code = static_cast<int>(float_sign(dx));
    } else if (ay > az) {
        bank = zo.y.get();
        code = 2 * static_cast<int>(float_sign(dy));
    } else {
        bank = zo.z.get();
        code = 3 * static_cast<int>(float_sign(dz));
    }
    if (code == zo.prev) return 0;  // this order is in place already
    if (code == 0) return 0;        // no view direction: the triangles stay as they are
    zo.prev = code;
    ClearSurface(zo.surf, 0, 1);
    const auto corner = [bank](int t, int k) { return bank->PeekShort(t * kRecord + 2 * k); };
    // Ascending index means descending coordinate. When looking along +x, the triangles with the
    // largest x, the farthest ones, are added first. A negative direction walks the bank
    // backwards, so the smallest come first.
    if (code > 0) {
        for (int t = 0; t <= zo.n_tris; ++t) AddTriangle(zo.surf, corner(t, 0), corner(t, 1), corner(t, 2));
    } else {
        for (int t = zo.n_tris; t >= 0; --t) AddTriangle(zo.surf, corner(t, 0), corner(t, 1), corner(t, 2));
    }
    return 0;
}

int QuickSortTriangles(TBank& keys, TBank& records, int first, int last) {
    // The smaller part is sorted by recursion and the larger one by the loop, so the depth
    // stays logarithmic; the parts are disjoint, so the result is the plain recursion's.
    while (first < last) {
        int i = first, j = last;
        // The middle element is the pivot. Each scan stops at any key equal to it, so the first
        // pass cannot run past first..last.
        const float pivot = keys.PeekFloat(((first + last) / 2) * kKey);
        for (;;) {
            while (keys.PeekFloat(i * kKey) > pivot) ++i;
            while (pivot > keys.PeekFloat(j * kKey)) --j;
            if (i <= j) {
                SwapRecords(records, i, j);
                // Keys move with their records, so every record keeps its own key.
                SwapKeys(keys, i, j);
                ++i;
                --j;
            }
            if (i > j) break;
        }
        if (j - first < last - i) {
            if (first < j) QuickSortTriangles(keys, records, first, j);
            first = i;
        } else {
            if (i < last) QuickSortTriangles(keys, records, i, last);
            last = j;
        }
    }
    return 0;
}

}  // namespace kestrel
