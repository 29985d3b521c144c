#include "engine/GroupPositions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

// Positions without NaN join exactly when they are near (within the tolerance on every axis,
// compared in float): near positions always lie in neighbouring cells of the 2e-6 grid. On one
// axis, nearness is monotone: for a <= b <= c, near(a, c) implies near(a, b) and near(b, c).
// So each axis is cut into cells of its own, greedily along the sorted values, in which every two
// values are near and out of which only the next or previous cell can hold a near value. A 3D
// cell is then one group at once, and two neighbouring cells join when a dominance query over
// their points finds a near pair.
//
// A NaN coordinate sits in grid cell 0 and is near anything: positions with NaN sets S and T
// join when, on every axis of U = S | T, the coordinate that is not NaN lies in grid cells
// -1..1, and they are near on the other axes. Each U is one more pass of the same cell search
// over those other axes, joining only pairs whose NaN sets unite to U.

namespace kestrel {

namespace {

constexpr float kTolerance = 1e-6f;
constexpr double kGrid = 2.0 * kTolerance;
// Cell pairs with at most this many point pairs are compared point by point.
constexpr std::size_t kDirectPairs = 64;

bool Near(float a, float b) { return !(std::fabs(a - b) > kTolerance); }

// The coordinate's cell of the 2e-6 grid: NaN in cell 0, far values clamped.
long long GridCell(float v) {
    const double c = std::floor(v / kGrid);
    if (std::isnan(c)) return 0;
    return static_cast<long long>(std::clamp(c, -9e18, 9e18));
}

int NanSet(const float* p) {
    return (std::isnan(p[0]) ? 1 : 0) | (std::isnan(p[1]) ? 2 : 0) | (std::isnan(p[2]) ? 4 : 0);
}

// A position in the cell search: its cell on each axis, and its vertex.
struct Item {
    int cell[3];
    int v;
};

bool CellLess(const Item& a, const Item& b) {
    return std::tie(a.cell[0], a.cell[1], a.cell[2]) < std::tie(b.cell[0], b.cell[1], b.cell[2]);
}

bool SameCell(const Item& a, const Item& b) {
    return a.cell[0] == b.cell[0] && a.cell[1] == b.cell[1] && a.cell[2] == b.cell[2];
}

// The items of one cell by NaN set: [begin[s], end[s]) for each set s in `present`.
struct CellSets {
    int present = 0;
    int begin[8] = {}, end[8] = {};
};

class Grouper {
public:
    Grouper(int count, const float* positions) : pos_(positions), parent_(static_cast<std::size_t>(count)) {
        std::iota(parent_.begin(), parent_.end(), 0);
        items_.reserve(parent_.size());
    }

    // Joins every related pair of positions whose NaN sets unite to `nan_set`.
    void Run(int nan_set);

    std::vector<int> TakeGroups() {
        // A parent is never above its child, so one ascending pass reaches every root.
        for (std::size_t v = 0; v < parent_.size(); ++v) parent_[v] = parent_[static_cast<std::size_t>(parent_[v])];
        return std::move(parent_);
    }

private:
    float Value(const Item& it, int axis) const {
        return sign_[axis] * pos_[3 * static_cast<std::size_t>(it.v) + axis];
    }
    // Orders items by one axis.
    auto AxisLess(int axis) const {
        return [this, axis](const Item& a, const Item& b) { return Value(a, axis) < Value(b, axis); };
    }
    bool NearOn(const Item& a, const Item& b) const {
        for (int k = 0; k < naxes_; ++k)
            if (!Near(Value(a, axes_[k]), Value(b, axes_[k]))) return false;
        return true;
    }
    int Root(int v) {
        while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
        return v;
    }
    void Join(int a, int b) {
        a = Root(a);
        b = Root(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }
    bool Eligible(int v, int nan_set) const;
    void CutAxis(int axis);
    CellSets SetsOf(std::size_t begin, std::size_t end, int nan_set) const;
    int Grouped(int present, int nan_set) const;
    void JoinWithin(const CellSets& c, int nan_set);
    void JoinBetween(const CellSets& a, const CellSets& b, const int offset[3], int nan_set);
    template <class Hit>
    void ForEachNear(Item* d, Item* d_end, Item* q, Item* q_end, Hit hit);
    void JoinChain(Item* d, Item* d_end, Item* q, Item* q_end);

    const float* pos_;
    std::vector<int> parent_;
    std::vector<Item> items_;
    std::vector<float> best_, keys_;  // scratch of the dominance queries
    // The query's axes (those where the two cells differ) and signs that put the first cell's
    // items below the second's on each of them.
    float sign_[3] = {1, 1, 1};
    int axes_[3] = {};
    int naxes_ = 0;
};

// Every axis of nan_set is NaN or within grid cells -1..1, and every NaN axis is in nan_set.
bool Grouper::Eligible(int v, int nan_set) const {
    const float* p = pos_ + 3 * static_cast<std::size_t>(v);
    if (NanSet(p) & ~nan_set) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!(nan_set >> axis & 1) || std::isnan(p[axis])) continue;
        const long long c = GridCell(p[axis]);
        if (c < -1 || c > 1) return false;
    }
    return true;
}

// Greedy cells of one axis: a cell starts at its smallest value and takes every value near it.
void Grouper::CutAxis(int axis) {
    std::sort(items_.begin(), items_.end(), AxisLess(axis));
    int cell = 0;
    float start = Value(items_.front(), axis);
    for (Item& it : items_) {
        const float v = Value(it, axis);
        if (!Near(start, v)) {
            ++cell;
            start = v;
        }
        it.cell[axis] = cell;
    }
}

CellSets Grouper::SetsOf(std::size_t begin, std::size_t end, int nan_set) const {
    CellSets c;
    if (nan_set == 0) {  // one set only
        c.present = 1;
        c.begin[0] = static_cast<int>(begin);
        c.end[0] = static_cast<int>(end);
        return c;
    }
    for (std::size_t i = begin; i < end; ++i) {
        const int s = NanSet(pos_ + 3 * static_cast<std::size_t>(items_[i].v));
        if (!(c.present >> s & 1)) c.begin[s] = static_cast<int>(i);
        c.present |= 1 << s;
        c.end[s] = static_cast<int>(i + 1);
    }
    return c;
}

// The sets whose items in a cell are one group: those with a partner set present that unites
// with them to nan_set.
int Grouper::Grouped(int present, int nan_set) const {
    if (nan_set == 0) return present;  // one set, near to itself
    int grouped = 0;
    for (int s = 0; s < 8; ++s)
        for (int t = 0; t < 8; ++t)
            if ((present >> s & 1) && (present >> t & 1) && (s | t) == nan_set) grouped |= 1 << s;
    return grouped;
}

void Grouper::JoinWithin(const CellSets& c, int nan_set) {
    const int grouped = Grouped(c.present, nan_set);
    for (int s = 0; s < 8; ++s) {
        if (!(grouped >> s & 1)) continue;
        for (int i = c.begin[s] + 1; i < c.end[s]; ++i) Join(items_[c.begin[s]].v, items_[i].v);
        for (int t = s + 1; t < 8; ++t)
            if ((grouped >> t & 1) && (s | t) == nan_set) Join(items_[c.begin[s]].v, items_[c.begin[t]].v);
    }
}

// Cell b lies at `offset` (each -1..1, not all 0) from cell a.
void Grouper::JoinBetween(const CellSets& a, const CellSets& b, const int offset[3], int nan_set) {
    naxes_ = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (offset[axis] != 0) axes_[naxes_++] = axis;
        sign_[axis] = offset[axis] < 0 ? -1.0f : 1.0f;
    }
    const int grouped_a = Grouped(a.present, nan_set), grouped_b = Grouped(b.present, nan_set);
    for (int s = 0; s < 8; ++s) {
        if (!(a.present >> s & 1)) continue;
        for (int t = 0; t < 8; ++t) {
            if (!(b.present >> t & 1) || (s | t) != nan_set) continue;
            Item* da = items_.data() + a.begin[s];
            Item* da_end = items_.data() + a.end[s];
            Item* qb = items_.data() + b.begin[t];
            Item* qb_end = items_.data() + b.end[t];
            const bool ga = grouped_a >> s & 1, gb = grouped_b >> t & 1;
            if (ga && gb) {
                if (Root(da->v) == Root(qb->v)) continue;  // already one group
                ForEachNear(da, da_end, qb, qb_end, [&](const Item& q) {
                    Join(da->v, q.v);
                    return true;
                });
            } else if (ga) {
                ForEachNear(da, da_end, qb, qb_end, [&](const Item& q) {
                    Join(da->v, q.v);
                    return false;
                });
            } else if (gb) {
                for (int k = 0; k < naxes_; ++k) sign_[axes_[k]] = -sign_[axes_[k]];  // b's items below a's
                ForEachNear(qb, qb_end, da, da_end, [&](const Item& q) {
                    Join(qb->v, q.v);
                    return false;
                });
                for (int k = 0; k < naxes_; ++k) sign_[axes_[k]] = -sign_[axes_[k]];
            } else {
                // Neither side is one group: S and T are distinct proper subsets of U, so the
                // cells differ on the one axis outside U.
                JoinChain(da, da_end, qb, qb_end);
            }
        }
    }
}

// Calls hit(q) for the items q of [q, q_end) near some item of [d, d_end) on the query's axes,
// where every d lies below every q, until hit returns true. Reorders both ranges. Dominance over
// 1, 2 or 3 axes: an extreme, a sorted axis with suffix maxima, or a sweep with a Fenwick tree of
// maxima (nearness on an axis only grows with the lower value).
template <class Hit>
void Grouper::ForEachNear(Item* d, Item* d_end, Item* q, Item* q_end, Hit hit) {
    const auto nd = static_cast<std::size_t>(d_end - d), nq = static_cast<std::size_t>(q_end - q);
    if (nd * nq <= kDirectPairs) {
        for (Item* b = q; b != q_end; ++b)
            if (std::any_of(d, d_end, [&](const Item& a) { return NearOn(a, *b); }) && hit(*b)) return;
        return;
    }
    const int x = axes_[0], y = axes_[1], z = axes_[2];
    if (naxes_ == 1) {
        float top = Value(*d, x);
        for (Item* a = d; a != d_end; ++a) top = std::max(top, Value(*a, x));
        for (Item* b = q; b != q_end; ++b)
            if (Near(top, Value(*b, x)) && hit(*b)) return;
        return;
    }
    if (naxes_ == 2) {
        std::sort(d, d_end, AxisLess(x));
        best_.assign(nd, 0.0f);
        best_[nd - 1] = Value(d[nd - 1], y);
        for (std::size_t i = nd - 1; i-- > 0;) best_[i] = std::max(best_[i + 1], Value(d[i], y));
        for (Item* b = q; b != q_end; ++b) {
            const float bx = Value(*b, x);
            const auto i = static_cast<std::size_t>(
                std::partition_point(d, d_end, [&](const Item& a) { return !Near(Value(a, x), bx); }) - d);
            if (i < nd && Near(best_[i], Value(*b, y)) && hit(*b)) return;
        }
        return;
    }
    // Three axes: q by descending x, inserting the d near on x (a growing prefix of d by
    // descending x) into a tree over d's y ranks that keeps the largest z past each rank.
    auto by_x_down = [&](const Item& a, const Item& b) { return Value(a, x) > Value(b, x); };
    std::sort(d, d_end, by_x_down);
    std::sort(q, q_end, by_x_down);
    keys_.assign(nd, 0.0f);
    for (std::size_t i = 0; i < nd; ++i) keys_[i] = Value(d[i], y);
    std::sort(keys_.begin(), keys_.end());
    // -inf marks an empty range: no q lies at -inf on z, above a d.
    best_.assign(nd, -std::numeric_limits<float>::infinity());
    std::size_t inserted = 0;
    for (Item* b = q; b != q_end; ++b) {
        const float bx = Value(*b, x), by = Value(*b, y);
        for (; inserted < nd && Near(Value(d[inserted], x), bx); ++inserted) {
            const Item& a = d[inserted];
            // Tree slot nd - rank (from 1), so that a prefix of slots is a suffix of ranks.
            const auto rank =
                static_cast<std::size_t>(std::lower_bound(keys_.begin(), keys_.end(), Value(a, y)) - keys_.begin());
            const float az = Value(a, z);
            for (std::size_t i = nd - rank; i <= nd; i += i & (~i + 1)) best_[i - 1] = std::max(best_[i - 1], az);
        }
        const auto first = static_cast<std::size_t>(
            std::partition_point(keys_.begin(), keys_.end(), [&](float ay) { return !Near(ay, by); }) - keys_.begin());
        float top = -std::numeric_limits<float>::infinity();
        for (std::size_t i = nd - first; i > 0; i -= i & (~i + 1)) top = std::max(top, best_[i - 1]);
        if (first < nd && Near(top, Value(*b, z)) && hit(*b)) return;
    }
}

// Joins the near pairs between two ranges that differ on one axis, d below q. The highest d is
// near every q that any d is near, and the lowest q every d that any q is near, so every near
// pair is linked through those two.
void Grouper::JoinChain(Item* d, Item* d_end, Item* q, Item* q_end) {
    const int x = axes_[0];
    const Item* top = std::max_element(d, d_end, AxisLess(x));
    const Item* low = std::min_element(q, q_end, AxisLess(x));
    const float tx = Value(*top, x), lx = Value(*low, x);
    if (!Near(tx, lx)) return;  // no pair is near
    for (Item* a = d; a != d_end; ++a)
        if (Near(Value(*a, x), lx)) Join(a->v, low->v);
    for (Item* b = q; b != q_end; ++b)
        if (Near(tx, Value(*b, x))) Join(top->v, b->v);
}

void Grouper::Run(int nan_set) {
    items_.clear();
    for (int v = 0; v < static_cast<int>(parent_.size()); ++v)
        if (Eligible(v, nan_set)) items_.push_back({{0, 0, 0}, v});
    if (items_.size() < 2) return;  // nothing to join
    sign_[0] = sign_[1] = sign_[2] = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
        if (!(nan_set >> axis & 1)) CutAxis(axis);
    if (nan_set == 0) {
        std::sort(items_.begin(), items_.end(), CellLess);
    } else {
        std::sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
            if (!SameCell(a, b)) return CellLess(a, b);
            return NanSet(pos_ + 3 * static_cast<std::size_t>(a.v)) < NanSet(pos_ + 3 * static_cast<std::size_t>(b.v));
        });
    }
    const std::size_t n = items_.size();
    auto cell_end = [&](std::size_t i) {
        std::size_t e = i + 1;
        while (e < n && SameCell(items_[e], items_[i])) ++e;
        return e;
    };
    for (std::size_t i = 0; i < n;) {
        const std::size_t e = cell_end(i);
        JoinWithin(SetsOf(i, e, nan_set), nan_set);
        i = e;
    }
    // The 13 cells after each one in cell order lie on five lines of z: (x, y, z + 1),
    // (x, y + 1, z - 1 .. z + 1) and (x + 1, y - 1 .. y + 1, z - 1 .. z + 1). Each line's start
    // only moves forward as the cell does.
    struct Line {
        int dx, dy, dz_from, dz_to;
    };
    static constexpr Line kLines[5] = {{0, 0, 1, 1}, {0, 1, -1, 1}, {1, -1, -1, 1}, {1, 0, -1, 1}, {1, 1, -1, 1}};
    std::size_t at[5] = {};
    for (std::size_t i = 0; i < n;) {
        const std::size_t e = cell_end(i);
        const Item here = items_[i];
        const CellSets a = SetsOf(i, e, nan_set);
        for (int l = 0; l < 5; ++l) {
            const Line& line = kLines[l];
            const Item from{{here.cell[0] + line.dx, here.cell[1] + line.dy, here.cell[2] + line.dz_from}, 0};
            while (at[l] < n && CellLess(items_[at[l]], from)) ++at[l];
            for (std::size_t j = at[l]; j < n;) {
                const Item& there = items_[j];
                if (there.cell[0] != from.cell[0] || there.cell[1] != from.cell[1] ||
                    there.cell[2] > here.cell[2] + line.dz_to)
                    break;
                const std::size_t f = cell_end(j);
                const int offset[3] = {line.dx, line.dy, there.cell[2] - here.cell[2]};
                JoinBetween(a, SetsOf(j, f, nan_set), offset, nan_set);
                j = f;
            }
        }
        i = e;
    }
}

}  // namespace

std::vector<int> group_positions(int count, const float* positions) {
    if (count <= 0) return {};
    Grouper g(count, positions);
    g.Run(0);
    bool any_nan = false;
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(count) && !any_nan; ++i)
        any_nan = std::isnan(positions[i]);
    if (any_nan)
        for (int nan_set = 1; nan_set < 8; ++nan_set) g.Run(nan_set);
    return g.TakeGroups();
}

}  // namespace kestrel
