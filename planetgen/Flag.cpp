/*
 * Keeps named integer flags in the global FlagList and finds them by a linear scan in creation
 * order, after upper-casing the requested key. Add always appends, so a repeated key makes a
 * duplicate. Get and Set never reach that duplicate, but Switch still flips it.
 */
#include "planetgen/Flag.h"

#include "platform/text.h"

namespace kestrel {

TList<TFlag> FlagList;

namespace {
struct ListedFlag : TFlag {};  // lets New reach the protected constructor
}  // namespace

std::shared_ptr<TFlag> TFlag::New() {
    std::shared_ptr<TFlag> flag = std::make_shared<ListedFlag>();
    FlagList.AddLast(flag);
    return flag;
}

int TFlag::Add(const std::string& k, int v) {
    std::shared_ptr<TFlag> flag = New();
    flag->key = string_to_upper(k);
    flag->value = v;
    return 0;
}

int TFlag::Set(const std::string& k, int v) {
    const std::string upper = string_to_upper(k);
    for (const auto& f : FlagList) {
        // Returns on the first match, so later duplicates are never compared.
        if (f->key == upper) return f->value == v ? 1 : 0;
    }
    return 0;
}

int TFlag::Switch(const std::string& k) {
    const std::string upper = string_to_upper(k);
    for (const auto& f : FlagList) {
        // There is no break, so every duplicate flips; a value that is not 0 or 1 also becomes 1 -
        // value, so 3 turns into -2.
        if (f->key == upper) f->value = 1 - f->value;
    }
    return 0;
}

int TFlag::Get(const std::string& k) {
    const std::string upper = string_to_upper(k);
    for (const auto& f : FlagList) {
        if (f->key == upper) return f->value;
    }
    return 0;
}

}  // namespace kestrel
