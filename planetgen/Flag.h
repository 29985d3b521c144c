#pragma once
// Named integer flags with upper-case keys.

#include <memory>
#include <string>

#include "platform/list.h"

namespace kestrel {

class TFlag;

// Every flag ever made, in creation order; nothing removes one.
extern TList<TFlag> FlagList;

// TFlag: one named value. Keys are compared exactly after upper-casing the argument with
// string_to_upper; duplicates are allowed (Get sees the oldest, Switch flips them all).
class TFlag {
public:
    std::string key;  // stored upper case by Add
    int value = 0;

    // A new flag with the empty key and value 0, appended to FlagList.
    static std::shared_ptr<TFlag> New();
    virtual ~TFlag() = default;

    // Makes a new flag (key upper-cased, value) in FlagList; this flag does not change.
    int Add(const std::string& key, int value);
    // 1 when the first flag with that key holds exactly value, else 0 (also when none has
    // the key). Stores nothing.
    int Set(const std::string& key, int value);
    // Every flag with that key gets 1 - value. Returns 0.
    int Switch(const std::string& key);
    // Value of the first flag with that key; 0 when none has it.
    static int Get(const std::string& key);

protected:
    TFlag() = default;
};

}  // namespace kestrel
