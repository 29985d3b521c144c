#pragma once
// A texture filter: texture flags added to every texture whose file name contains a text.

#include <string>

namespace kestrel {

// TTextureFilter: `text` is matched as a plain, case-sensitive substring of a texture's
// file name (the empty text matches every name); `flags` are ORed into its flags on a match.
class TTextureFilter {
public:
    std::string text;
    int flags = 0;
};

}  // namespace kestrel
