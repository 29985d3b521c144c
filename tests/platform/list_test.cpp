/*
 * Checks TList, a list of shared pointers: links returned by AddLast stay usable for InsertAfter,
 * InsertBefore and RemoveLink as other elements come and go. Elements are found for removal by raw
 * pointer, and each removal and Clear drops the list's own reference.
 */
#include "platform/list.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

std::vector<int> Values(const TList<int>& l) {
    std::vector<int> out;
    for (const auto& v : l) out.push_back(*v);
    return out;
}

TEST(List, LinksStayValidAcrossInsertAndRemove) {
    TList<int> l;
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
    auto la = l.AddLast(a);
    auto lc = l.AddLast(c);
    l.InsertAfter(la, b);
    EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(l.Remove(b.get()));
    EXPECT_FALSE(l.Remove(b.get()));
    l.InsertBefore(lc, std::make_shared<int>(9));
    EXPECT_EQ(Values(l), (std::vector<int>{1, 9, 3}));
    l.RemoveLink(la);
    EXPECT_EQ(Values(l), (std::vector<int>{9, 3}));
    EXPECT_EQ(*l.First(), 9);
    EXPECT_EQ(*l.Last(), 3);
    EXPECT_EQ(l.ValueAt(5), nullptr);
}

TEST(List, ReleasesElementsOnRemoveAndClear) {
    TList<int> l;
    auto a = std::make_shared<int>(1);
    l.AddLast(a);
    l.AddLast(a);
    // One count for the local a plus one per list entry: the duplicate entry holds its own
    // reference.
    EXPECT_EQ(a.use_count(), 3);
    EXPECT_EQ(l.RemoveAll(a.get()), 2u);
    EXPECT_EQ(a.use_count(), 1);
    l.AddFirst(a);
    l.Clear();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(a.use_count(), 1);
}

}  // namespace
