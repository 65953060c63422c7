// The bitmap-font reader on arbitrary bytes: it must never crash or read out of bounds, and every
// glyph it gives must measure to a finite size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/ui/text.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (ke::BitmapFont* font = ke::BitmapFont::parse(text, "fonts/fuzz.fnt")) {
        for (char32_t c = 0; c < 0x180; ++c) {
            (void)font->glyph(c);
        }
        // The input itself as text to lay out, odd bytes and all.
        const ke::Size measured = font->measure(text.substr(0, 64));
        if (!std::isfinite(measured.width) || !std::isfinite(measured.height)) {
            __builtin_trap();
        }
    }
    ke::AutoreleasePool::get().drain();
    return 0;
}
