#pragma once
// UTF-8 and UTF-16, as the Java side of the app holds its texts.
#include <string>
#include <string_view>

namespace ke {

// Every character arrives intact, those beyond the Basic Multilingual Plane as surrogate pairs;
// each invalid sequence (a stray byte, a cut-off or over-long sequence, an encoded surrogate)
// becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace ke
