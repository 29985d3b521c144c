/*
 * Implements the UTF-8 string helpers. Each whole-string transform walks its input with
 * utf8_decode and hands every decoded code point to an emitter through transcode, copying
 * malformed bytes through unchanged. Case mapping re-encodes the mapped code point with
 * utf8_append, while string_to_bytes keeps only its low byte. string_from_bytes goes the other
 * way, encoding each byte as a code point below 256. Numbers are formatted by snprintf into a
 * fixed 64-byte buffer and parsed by strtoll and strtof.
 */
#include "platform/text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace kestrel {

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed.
int utf8_decode(const std::string& s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4; a stray continuation byte or a byte from 0xF8 up gives 0.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    // The mask keeps the lead byte's payload bits; for len 2 it is 0x7F >> 2 = 0x1F, five bits.
    cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point each length may carry: C0 80 decodes to 0 with length 2, which is
    // below 0x80, so it is rejected as overlong.
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF) return 0;  // overlong or out of range
    return len;
}

void utf8_append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t to_upper_cp(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // These lowercase letters sit 32 above their capitals; 0xF7 and 0x3C2 are left out because
    // they have no capital 32 below them.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c == 0xFF) return 0x178;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    // Cyrillic 0x450..0x45F map 80 down, onto 0x400..0x40F.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    // Latin Extended-A: pairs (upper, lower), even-odd, except the odd-even run 0x139..0x148
    // and 0x179..0x17E; 0x130, 0x131, 0x138 and 0x149 have no pair here.
    if ((c >= 0x101 && c <= 0x12F) || (c >= 0x133 && c <= 0x137) || (c >= 0x14B && c <= 0x177))
        return (c & 1) ? c - 1 : c;
    // Here the capital is odd, so an even code point steps down: 0x13A gives 0x139.
    if ((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
}

char32_t to_lower_cp(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c == 0x178) return 0xFF;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if ((c >= 0x100 && c <= 0x12E) || (c >= 0x132 && c <= 0x136) || (c >= 0x14A && c <= 0x176))
        return (c & 1) ? c : c + 1;
    // Mirror of the odd-even runs in to_upper_cp: 0x139 gives 0x13A.
    if ((c >= 0x139 && c <= 0x147) || (c >= 0x179 && c <= 0x17D)) return (c & 1) ? c + 1 : c;
    return c;
}

// Copies s into a new string, character by character through emit(out, code point);
// malformed bytes are copied as they are.
template <class Emit>
std::string transcode(const std::string& s, Emit emit) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const int len = utf8_decode(s, i, cp);
        if (len == 0) {
            // Only the one bad byte is copied, and decoding resumes at the next byte, so a valid
            // sequence right after it is still mapped.
            out += s[i++];
            continue;
        }
        emit(out, cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

template <class Map>
std::string map_case(const std::string& s, Map map) {
    return transcode(s, [map](std::string& out, char32_t cp) { utf8_append(out, map(cp)); });
}

std::string format(const char* fmt, double v) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, fmt, v);
    // A negative snprintf result gives an empty string rather than a huge length.
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

std::string string_to_lower(const std::string& s) { return map_case(s, to_lower_cp); }
std::string string_to_upper(const std::string& s) { return map_case(s, to_upper_cp); }

std::string string_from_bytes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Byte values 0x80 and above become two UTF-8 bytes: 0xE9 becomes C3 A9.
    for (const char c : bytes) utf8_append(out, static_cast<unsigned char>(c));
    return out;
}

std::string string_to_bytes(const std::string& s) {
    // Code points above 255 lose their high bits: U+0100 gives byte 0x00.
    return transcode(s, [](std::string& out, char32_t cp) { out += static_cast<char>(cp & 0xFF); });
}

std::string string_from_int(long long n) { return std::to_string(n); }
std::string string_from_float(float f) { return format("%#.9g", f); }
std::string string_from_double(double d) { return format("%#.17g", d); }

int string_to_int(const std::string& s) {
    // strtoll saturates at the long long limits, and the checks below narrow that to the int
    // range.
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float string_to_float(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

std::string string_right(const std::string& s, int n) {
    if (n <= 0) return std::string();
    std::size_t i = s.size();
    // Step back over n characters; continuation bytes belong to the character before them.
    while (i > 0 && n > 0) {
        --i;
        // Only lead bytes count: for "aé" with n = 1 the loop steps over A9, then C3, and returns
        // "é".
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) --n;
    }
    return s.substr(i);
}

std::string string_replace_all(const std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return s;
    std::string out;
    std::size_t at = 0;
    // The search resumes after each match, so matches never overlap and inserted text is not
    // rescanned: "aaa" with from "aa" is replaced once.
    for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(s, at, hit - at);
        out += to;
    }
    out.append(s, at, std::string::npos);
    return out;
}

}  // namespace kestrel
