// The pack's own PNG reader on arbitrary bytes: it must never crash, leak or read out of bounds,
// and a picture it gives must be the picture library's own, to the byte (a file the library cannot
// read must never be one it gives a picture of). Each input is read twice: as it is, and with every
// chunk's checksum made right, so that the fuzzer's changes reach past the checksums into the
// header, the palette, the stream and the filters.
#include <SDL_image.h>
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

bool samePalette(const SDL_Palette* a, const SDL_Palette* b) {
    if (!a || !b) {
        return a == b;
    }
    return a->ncolors == b->ncolors && std::memcmp(a->colors, b->colors, 256 * sizeof(SDL_Color)) == 0;
}

bool same(const SDL_Surface* ours, const SDL_Surface* library) {
    if (ours->format->format != library->format->format || ours->w != library->w || ours->h != library->h ||
        ours->pitch != library->pitch || ours->flags != library->flags ||
        !samePalette(ours->format->palette, library->format->palette)) {
        return false;
    }
    return std::memcmp(ours->pixels, library->pixels, static_cast<size_t>(ours->pitch) * ours->h) == 0;
}

void read(std::string_view bytes) {
    const sdl::PngDecoded decoded = sdl::decodePng(bytes);
    if (decoded.surface) {
        SDL_Surface* library =
            IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!library || !same(decoded.surface, library)) {
            std::abort();
        }
        SDL_FreeSurface(library);
        SDL_FreeSurface(decoded.surface);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The library's libpng tells stderr of every broken file it is fed: that is its way.
    static const bool started = IMG_Init(IMG_INIT_PNG) != 0;
    (void)started;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    read(withRightChecksums(bytes));
    return 0;
}
