#pragma once
// String helpers. Strings are UTF-8; case mapping and character counts work on code points.

#include <string>

namespace kestrel {

// Case mapping over ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letter pairs;
// other characters and malformed bytes are copied unchanged.
std::string string_to_lower(const std::string& s);
std::string string_to_upper(const std::string& s);
// Single-byte text: each byte becomes one character (bytes read as Latin-1), and back, each
// character becomes its code point's low byte (malformed UTF-8 bytes are copied as they are).
std::string string_from_bytes(const std::string& bytes);
std::string string_to_bytes(const std::string& s);
// Decimal digits with a leading minus for negatives, nothing else.
std::string string_from_int(long long n);
// Nine significant digits with the decimal point and trailing zeros kept ("%#.9g"):
// 1.0f gives "1.00000000", 0.5f gives "0.500000000".
std::string string_from_float(float f);
// Seventeen significant digits, point and trailing zeros kept ("%#.17g").
std::string string_from_double(double d);
// The leading number after optional blanks and sign; the rest is ignored. No digits give 0;
// an int out of range saturates.
int string_to_int(const std::string& s);
float string_to_float(const std::string& s);
// The last n characters (all of s when it is shorter; "" for n <= 0).
std::string string_right(const std::string& s, int n);
// s with every occurrence of `from` replaced by `to`, scanning left to right; an empty
// `from` changes nothing.
std::string string_replace_all(const std::string& s, const std::string& from, const std::string& to);

}  // namespace kestrel
