// The pack's own PNG reader on arbitrary bytes: it must never crash, leak or read out of bounds,
// and a picture it gives must be whole. Each input is read twice: as it is, and with every
// chunk's checksum made right, so that the fuzzer's changes reach past the checksums into the
// header, the palette, the stream and the filters.
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sdl/png_decoder.h"

namespace {

uint32_t bigEndian(const unsigned char* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

std::string withRightChecksums(std::string bytes) {
    auto* file = reinterpret_cast<unsigned char*>(bytes.data());
    for (size_t at = 8; bytes.size() >= at + 12;) {
        const uint32_t length = bigEndian(file + at);
        if (length > bytes.size() - at - 12) {
            break;
        }
        const uint32_t crc = static_cast<uint32_t>(libdeflate_crc32(0, file + at + 4, length + size_t{4}));
        for (int i = 0; i < 4; ++i) {
            file[at + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        }
        at += size_t{length} + 12;
    }
    return bytes;
}

void read(std::string_view bytes) {
    const sdl::PngDecoded decoded = sdl::decodePng(bytes);
    if (decoded.surface) {
        // Every byte of the picture is touched, so that a row left unwritten shows.
        const auto* pixels = static_cast<const unsigned char*>(decoded.surface->pixels);
        unsigned sum = 0;
        for (size_t i = 0; i < static_cast<size_t>(decoded.surface->pitch) * decoded.surface->h; ++i) {
            sum += pixels[i];
        }
        (void)sum;
        SDL_FreeSurface(decoded.surface);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    read(withRightChecksums(bytes));
    return 0;
}
