#pragma once
// The list of loaded textures, with an index of the settings that make two textures equal.

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kestrel {

class TTexture;

// TTextureList: textures in the order they were listed, a texture possibly more than once.
// Each texture keeps its own links (TTexture::listing), so that leaving, Contains and Rekey
// take no walk, and the list keeps an index by the settings TexInList compares (file, flags,
// blend, scales, positions, angle). The index follows a listed texture through AddLast, Rekey
// and TTexture's setters; Find skips an entry whose texture no longer has the settings it was
// indexed under (and moves it), so a stale entry can hide a texture but never yields a wrong
// one. A texture is in one list at a time. Not thread-safe.
class TTextureList {
public:
    using Item = std::shared_ptr<TTexture>;
    using Store = std::list<Item>;
    using ConstLink = Store::const_iterator;

    // A texture's place in the list holding it: its links, the order of its first listing and
    // its index key. Empty when unlisted; a copy of a texture starts unlisted, and assigning
    // another texture to a listed one keeps it where it is.
    class Membership {
    public:
        Membership() = default;
        Membership(const Membership&) {}
        Membership& operator=(const Membership&) { return *this; }
        // The list holding the texture; null when unlisted.
        TTextureList* List() const { return list_; }

    private:
        friend class TTextureList;
        TTextureList* list_ = nullptr;
        Store::iterator first_{};
        std::vector<Store::iterator> more_;  // links of its later listings
        std::uint64_t order_ = 0;            // of the first listing: list order of the index
        std::size_t key_ = 0;                // SettingsKey it is indexed under
    };

    TTextureList() = default;
    // The textures still listed here become unlisted.
    ~TTextureList();
    TTextureList(const TTextureList&) = delete;
    TTextureList& operator=(const TTextureList&) = delete;
    // The textures move along with their links (a walk re-points them).
    TTextureList(TTextureList&& other) noexcept;
    TTextureList& operator=(TTextureList&& other) noexcept;

    // Appends t (non-null, in no other list). A texture listed here already is listed again
    // and re-indexed under its current settings; Find orders it by its first listing. On an
    // exception t is not listed again (a listed one is re-indexed all the same).
    void AddLast(Item t);
    // Removes every occurrence of t through its own links; returns how many (0 when t is not
    // listed here). t may be destroyed by the time it returns.
    std::size_t RemoveAll(TTexture* t);
    // Takes back the AddLast that listed t last: its last occurrence leaves (t becomes unlisted
    // when it was its only one). Allocates nothing; nothing for a texture not listed here. t
    // may be destroyed by the time it returns.
    void RemoveLast(TTexture* t);
    // Re-indexes a texture listed here under its current settings; nothing for another one.
    // Call it after writing a listed texture's compared settings directly.
    void Rekey(TTexture& t);
    // The first listed texture, in list order, with probe's settings (SameSettings); null when
    // none. Entries found stale on the way are re-indexed.
    Item Find(const TTexture& probe);
    // Every texture listed here becomes unlisted; the list keeps its items for a walk, but
    // indexes nothing any more.
    void Forget();

    bool Contains(const TTexture* t) const;
    std::size_t Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    Item First() const { return items_.empty() ? Item() : items_.front(); }
    // A copy of the items, for walks whose body may change the list.
    std::vector<Item> ToVector() const { return std::vector<Item>(items_.begin(), items_.end()); }
    ConstLink begin() const { return items_.begin(); }
    ConstLink end() const { return items_.end(); }

    // True when a and b have the same file (exact), flags, blend, u_scale, v_scale, u_pos,
    // v_pos and angle; floats compare with == (0 equals -0, NaN equals nothing).
    static bool SameSettings(const TTexture& a, const TTexture& b);
    // A hash of those settings, equal for SameSettings textures.
    static std::size_t SettingsKey(const TTexture& t);

private:
    using IndexKey = std::pair<std::size_t, std::uint64_t>;  // settings key, order of first listing

    // Textures that `from` listed, now in items_, are listed here.
    void Repoint(const TTextureList* from);
    // Index entry of a texture listed here.
    std::map<IndexKey, TTexture*>::iterator IndexEntry(const TTexture& t);

    Store items_;
    std::map<IndexKey, TTexture*> index_;
    std::uint64_t next_order_ = 0;
};

}  // namespace kestrel
