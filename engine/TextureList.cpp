#include "engine/TextureList.h"

#include <bit>
#include <cassert>
#include <functional>
#include <string>

#include "engine/Texture.h"

namespace kestrel {

namespace {

// Bits of a float that are equal for == floats: 0 and -0 both hash as 0 (NaN equals nothing,
// so its bits do not matter).
std::uint32_t FloatBits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

// Boost's hash_combine step, on 64 bits.
void Mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace

TTextureList::~TTextureList() { Forget(); }

TTextureList::TTextureList(TTextureList&& other) noexcept
    : items_(std::move(other.items_)), index_(std::move(other.index_)), next_order_(other.next_order_) {
    other.items_.clear();
    other.index_.clear();
    Repoint(&other);
}

TTextureList& TTextureList::operator=(TTextureList&& other) noexcept {
    if (this == &other) return *this;
    Forget();
    items_ = std::move(other.items_);
    index_ = std::move(other.index_);
    next_order_ = other.next_order_;
    other.items_.clear();
    other.index_.clear();
    Repoint(&other);
    return *this;
}

void TTextureList::Repoint(const TTextureList* from) {
    for (const Item& t : items_)
        if (t->listing.list_ == from) t->listing.list_ = this;
}

void TTextureList::AddLast(Item t) {
    assert(t && "TTextureList::AddLast: null texture");
    Membership& m = t->listing;
    assert((!m.list_ || m.list_ == this) && "TTextureList::AddLast: texture listed elsewhere");
    TTexture& tex = *t;
    // A listed texture is re-indexed before anything is allocated (Rekey allocates nothing),
    // so that it is re-indexed even when listing it again fails.
    if (m.list_ == this) Rekey(tex);
    const auto link = items_.insert(items_.end(), std::move(t));
    try {
        if (m.list_ == this) {
            m.more_.push_back(link);
            return;
        }
        const std::uint64_t order = ++next_order_;
        const std::size_t key = SettingsKey(tex);
        index_.emplace(IndexKey{key, order}, &tex);
        m.list_ = this;
        m.first_ = link;
        m.order_ = order;
        m.key_ = key;
    } catch (...) {
        items_.erase(link);
        throw;
    }
}

std::size_t TTextureList::RemoveAll(TTexture* t) {
    if (!t || t->listing.list_ != this) return 0;  // not listed here
    Membership& m = t->listing;
    // The list may hold the last reference: kept until the links are gone.
    const Item keep = *m.first_;
    index_.erase(IndexEntry(*t));
    items_.erase(m.first_);
    for (const auto link : m.more_) items_.erase(link);
    const std::size_t removed = 1 + m.more_.size();
    m.more_.clear();
    m.list_ = nullptr;
    return removed;
}

void TTextureList::RemoveLast(TTexture* t) {
    if (!t || t->listing.list_ != this) return;  // not listed here
    Membership& m = t->listing;
    if (m.more_.empty()) {
        RemoveAll(t);
        return;
    }
    items_.erase(m.more_.back());
    m.more_.pop_back();
}

void TTextureList::Rekey(TTexture& t) {
    Membership& m = t.listing;
    if (m.list_ != this) return;  // not listed here
    const std::size_t key = SettingsKey(t);
    if (key == m.key_) return;  // indexed under these settings already
    // The entry's node moves to its new key: nothing is allocated.
    auto node = index_.extract(IndexEntry(t));
    node.key().first = key;
    index_.insert(std::move(node));
    m.key_ = key;
}

TTextureList::Item TTextureList::Find(const TTexture& probe) {
    const std::size_t key = SettingsKey(probe);
    auto it = index_.lower_bound(IndexKey{key, 0});
    while (it != index_.end() && it->first.first == key) {
        TTexture& t = *it->second;
        if (SameSettings(t, probe)) return *t.listing.first_;
        const std::size_t now = SettingsKey(t);
        if (now == key) {  // another texture's settings with the same key
            ++it;
            continue;
        }
        // Its settings were written directly since it was indexed: re-indexed, past this range.
        auto node = index_.extract(it++);
        node.key().first = now;
        index_.insert(std::move(node));
        t.listing.key_ = now;
    }
    return nullptr;
}

void TTextureList::Forget() {
    for (const Item& t : items_) {
        Membership& m = t->listing;
        if (m.list_ != this) continue;  // unlisted by an earlier occurrence
        m.list_ = nullptr;
        m.more_.clear();
    }
    index_.clear();
}

bool TTextureList::Contains(const TTexture* t) const { return t && t->listing.list_ == this; }

std::map<TTextureList::IndexKey, TTexture*>::iterator TTextureList::IndexEntry(const TTexture& t) {
    const auto it = index_.find(IndexKey{t.listing.key_, t.listing.order_});
    assert(it != index_.end() && it->second == &t && "TTextureList: listed texture missing from the index");
    return it;
}

bool TTextureList::SameSettings(const TTexture& a, const TTexture& b) {
    return a.file == b.file && a.flags == b.flags && a.blend == b.blend && a.u_scale == b.u_scale &&
           a.v_scale == b.v_scale && a.u_pos == b.u_pos && a.v_pos == b.v_pos && a.angle == b.angle;
}

std::size_t TTextureList::SettingsKey(const TTexture& t) {
    std::size_t h = std::hash<std::string>{}(t.file);
    Mix(h, static_cast<std::uint32_t>(t.flags));
    Mix(h, static_cast<std::uint32_t>(t.blend));
    for (const float f : {t.u_scale, t.v_scale, t.u_pos, t.v_pos, t.angle}) Mix(h, FloatBits(f));
    return h;
}

}  // namespace kestrel
