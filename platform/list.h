#pragma once
// Ordered list of shared objects with stable links.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <list>
#include <memory>
#include <vector>

namespace kestrel {

// TList<T>: a doubly linked list of std::shared_ptr<T>. A link (TList<T>::Link) stays valid
// until its own element is removed, whatever else is inserted or removed. The list owns a
// reference to each element; removing the element releases it. Not thread-safe.
template <class T>
class TList {
public:
    using Item = std::shared_ptr<T>;
    using Store = std::list<Item>;
    using Link = typename Store::iterator;
    using ConstLink = typename Store::const_iterator;

    Link AddLast(Item v) { return items_.insert(items_.end(), std::move(v)); }
    Link AddFirst(Item v) { return items_.insert(items_.begin(), std::move(v)); }
    // Inserts v in front of `at` (at == end() appends).
    Link InsertBefore(Link at, Item v) { return items_.insert(at, std::move(v)); }
    // Inserts v behind `at`, which must be an element's link (not end()).
    Link InsertAfter(Link at, Item v) {
        assert(at != items_.end() && "TList::InsertAfter: no element at the link");
        return items_.insert(std::next(at), std::move(v));
    }

    // First link holding v, or end() when v is not listed.
    Link FindLink(const T* v) {
        return std::find_if(items_.begin(), items_.end(), [v](const Item& i) { return i.get() == v; });
    }
    bool Contains(const T* v) const {
        return std::any_of(items_.begin(), items_.end(), [v](const Item& i) { return i.get() == v; });
    }
    // Removes the first occurrence of v; false when v is not listed.
    bool Remove(const T* v) {
        Link l = FindLink(v);
        if (l == items_.end()) return false;
        items_.erase(l);
        return true;
    }
    // Removes every occurrence of v; returns how many were removed.
    std::size_t RemoveAll(const T* v) {
        return items_.remove_if([v](const Item& i) { return i.get() == v; });
    }
    // Removes the element at `l` and returns the link after it.
    Link RemoveLink(Link l) { return items_.erase(l); }
    void Clear() { items_.clear(); }

    std::size_t Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    Item First() const { return items_.empty() ? Item() : items_.front(); }
    Item Last() const { return items_.empty() ? Item() : items_.back(); }
    // Element at 0-based position i, or null past the end (walks the list).
    Item ValueAt(std::size_t i) const {
        if (i >= items_.size()) return Item();
        auto it = items_.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(i));
        return *it;
    }
    // A copy of the elements, for walks whose body may change the list.
    std::vector<Item> ToVector() const { return std::vector<Item>(items_.begin(), items_.end()); }

    // Stable sort with a strict weak order on items.
    template <class Less>
    void Sort(Less less) { items_.sort(less); }

    Link begin() { return items_.begin(); }
    Link end() { return items_.end(); }
    ConstLink begin() const { return items_.begin(); }
    ConstLink end() const { return items_.end(); }
    auto rbegin() { return items_.rbegin(); }
    auto rend() { return items_.rend(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }

private:
    Store items_;
};

}  // namespace kestrel
