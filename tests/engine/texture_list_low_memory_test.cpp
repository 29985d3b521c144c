// The texture list when an allocation of AddLast fails: the list, its index and the texture's
// membership stay in agreement.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/TextureList.h"
#include "platform/support/allocation_limit.h"

using namespace kestrel;

namespace {

TexturePtr Texture(const std::string& file) {
    auto t = std::make_shared<TTexture>();
    t->file = file;
    return t;
}

// The first texture of `list`, in list order, with probe's settings: what Find must answer.
TexturePtr FirstByWalk(const TTextureList& list, const TTexture& probe) {
    for (const auto& t : list)
        if (TTextureList::SameSettings(*t, probe)) return t;
    return nullptr;
}

std::size_t TimesListed(const TTextureList& list, const TexturePtr& t) {
    std::size_t n = 0;
    for (const auto& item : list) n += item == t;
    return n;
}

// Find answers as a walk for every listed texture's settings and for `probes`; each texture
// of `textures` is listed (Contains) exactly when a walk meets it.
void ExpectConsistent(TTextureList& list, const std::vector<TTexture>& probes, const std::vector<TexturePtr>& textures) {
    std::vector<TTexture> all = probes;
    for (const auto& t : list.ToVector()) all.push_back(*t);
    for (const TTexture& probe : all)
        EXPECT_EQ(list.Find(probe).get(), FirstByWalk(list, probe).get()) << "settings of " << probe.file << ", flags " << probe.flags;
    for (const auto& t : textures) EXPECT_EQ(list.Contains(t.get()), TimesListed(list, t) > 0) << t->file;
}

struct Case {
    const char* what;
    std::size_t allocations;  // that AddLast makes in this case
    // Fills the list; gives the texture to add, the probes to check and the textures whose
    // membership to check.
    std::function<void(TTextureList& list, TexturePtr& added, std::vector<TTexture>& probes,
                       std::vector<TexturePtr>& textures)>
        make;
};

// An unlisted texture, and a listed one (listed once, twice and three times already, so that
// its further links grow or not) whose settings were written directly before AddLast, as the
// loaders do with a texture passed in.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"an unlisted texture", 2,  // the list's link, the index entry
                     [](TTextureList& list, TexturePtr& added, std::vector<TTexture>& probes,
                        std::vector<TexturePtr>& textures) {
                         auto a = Texture("a");
                         auto c = Texture("c");
                         list.AddLast(a);
                         list.AddLast(Texture("b"));
                         list.AddLast(c);
                         added = Texture("c");  // after an equal one
                         probes = {*added};
                         textures = {a, c, added};
                     }});
    for (const std::size_t times : {1, 2, 4}) {
        // The link, then its place among the further links, which grow from 0, 1 and 2 of
        // them (to 1, 2 and 4 places) but not from 3.
        const std::size_t allocations = times == 4 ? 1 : 2;
        cases.push_back({times == 1 ? "a listed texture" : times == 2 ? "one listed twice" : "one listed four times",
                         allocations,
                         [times](TTextureList& list, TexturePtr& added, std::vector<TTexture>& probes,
                                 std::vector<TexturePtr>& textures) {
                             added = Texture("a");
                             auto b = Texture("b");
                             auto old_settings = Texture("a");
                             list.AddLast(added);
                             list.AddLast(b);
                             list.AddLast(old_settings);
                             for (std::size_t k = 1; k < times; ++k) list.AddLast(added);
                             const TTexture old = *added;
                             added->file = "b";  // written directly: before b in the list
                             added->flags = 9;
                             b->flags = 9;
                             b->SettingsChanged();
                             probes = {*added, old};  // first: a Find of the old settings re-indexes it
                             textures = {added, b, old_settings};
                         }});
    }
    return cases;
}

// Every allocation AddLast makes fails in turn (the list's link, the further link, the index
// entry): the texture is listed again, or listed, only when AddLast returns; a listed one is
// re-indexed under its settings all the same; Find answers as a walk of the list.
TEST(TextureListLowMemory, AddLastKeepsTheListAndItsIndexInAgreementWhicheverAllocationFails) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        std::size_t failures = 0;
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
            ASSERT_LE(n, 10u) << "AddLast allocates without end";
            TTextureList list;
            TexturePtr added;
            std::vector<TTexture> probes;
            std::vector<TexturePtr> textures;
            c.make(list, added, probes, textures);
            const bool was_listed = list.Contains(added.get());
            const std::size_t count = list.Count(), times = TimesListed(list, added);
            bool threw = false, failed = false;
            {
                AllocationFailure failure(n);
                try {
                    list.AddLast(added);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                failed = failure.Failed();
            }
            EXPECT_EQ(threw, failed);
            EXPECT_EQ(list.Count(), count + (threw ? 0 : 1));
            EXPECT_EQ(TimesListed(list, added), times + (threw ? 0 : 1));
            if (!threw) {
                EXPECT_EQ(list.ToVector().back().get(), added.get());
            }
            EXPECT_EQ(list.Contains(added.get()), was_listed || !threw);
            ExpectConsistent(list, probes, textures);
            // Its own links are all it has: leaving takes every occurrence and only those.
            const std::size_t listed = TimesListed(list, added);
            EXPECT_EQ(list.RemoveAll(added.get()), listed);
            EXPECT_EQ(TimesListed(list, added), 0u);
            ExpectConsistent(list, probes, textures);
            if (!failed) break;
            ++failures;
        }
        EXPECT_EQ(failures, c.allocations);
    }
}

}  // namespace
