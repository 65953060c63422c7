/*
 * Converts text between UTF-8 and UTF-16 without failing: malformed input yields replacement
 * characters and reading goes on after it. Each direction recovers whole code points first, then
 * writes them in the other form, splitting or joining surrogate pairs on the way. Nothing is kept
 * between calls.
 */
#include "engine/services/utf16.h"

#include <cstdint>

namespace ke {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Expects a code point up to 0x10FFFF that is no surrogate; nothing is checked here, the caller
// sees to it. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // One reservation is enough: a sequence never yields more units than it has bytes (four bytes
    // give two units, a bad byte gives one).
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must fall in: this rules out
        // over-long forms, encoded surrogates and anything beyond U+10FFFF.
        size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        uint32_t code = 0;
        // C0 and C1 could only start over-long forms, so they fall to the last branch along with
        // stray continuation bytes and F5 upwards.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t taken = 1;
        bool valid = true;
        for (; taken < length; ++taken) {
            if (i + taken >= text.size()) {
                valid = false;
                break;
            }
            const uint8_t byte = static_cast<uint8_t>(text[i + taken]);
            const bool inRange = taken == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
            if (!inRange) {
                valid = false;
                break;
            }
            code = (code << 6) | (byte & 0x3F);
        }
        // At least the lead byte is consumed, so the loop always advances. For E2 82 41 taken
        // stops at 2: one replacement goes out and 41 is read afresh as 'A'.
        i += taken;  // an invalid sequence is replaced as far as it went, then reading goes on
        if (!valid) {
            out += kReplacement;
        } else if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = text[i];
        // The bounds test comes before the look at the next unit, so a high surrogate ending the
        // text counts as lone.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only this unit is consumed; the one after it is still converted in its own right.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace ke
