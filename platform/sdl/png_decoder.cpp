#include "platform/sdl/png_decoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sdl {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The picture library's own limit on either side, refused at the header without a picture made.
constexpr uint32_t kMostPixelsASide = 1000000;
// No deflate stream gives more than 1032 bytes for each byte it takes (a 258-byte copy in two bits).
constexpr uint64_t kMostInflation = 1032;

enum : int { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

uint32_t bigEndian(const unsigned char* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

PngDecoded notMine() {
    return {PngVerdict::kNotMine, nullptr, {}};
}

PngDecoded damaged(std::string fault) {
    return {PngVerdict::kDamaged, nullptr, std::move(fault)};
}

// The bytes a pixel takes in the file, for the colour types read here (all 8 bits a sample).
int samplesOf(int colourType) {
    switch (colourType) {
        case kGrey:
        case kPalette:
            return 1;
        case kGreyAlpha:
            return 2;
        case kRgb:
            return 3;
        case kRgba:
            return 4;
        default:
            return 0;
    }
}

// The nearest of left, up and up-left to left + up - up-left; ties go in that order.
unsigned char paethOf(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) {
        return static_cast<unsigned char>(a);
    }
    return static_cast<unsigned char>(pb <= pc ? b : c);
}

#ifdef __SSE2__
__m128i loadPixel(const unsigned char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return _mm_cvtsi32_si128(static_cast<int>(word));
}

void storePixel(unsigned char* at, __m128i pixel) {
    const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(at, &word, 4);
}

// Four-byte pixels: each pixel depends on its left neighbour, so the four samples of a pixel are
// what goes side by side.
void subRgba(unsigned char* out, const unsigned char* in, size_t bytes) {
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < bytes; i += 4) {
        left = _mm_add_epi8(loadPixel(in + i), left);
        storePixel(out + i, left);
    }
}

void averageRgba(unsigned char* out, const unsigned char* in, const unsigned char* up, size_t bytes) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < bytes; i += 4) {
        const __m128i above = loadPixel(up + i);
        // The rounded-up average less the carried-off bit: (left + above) / 2, rounded down.
        const __m128i half =
            _mm_sub_epi8(_mm_avg_epu8(left, above), _mm_and_si128(_mm_xor_si128(left, above), one));
        left = _mm_add_epi8(loadPixel(in + i), half);
        storePixel(out + i, left);
    }
}

// Paeth on 16-bit lanes. What depends on the row above alone (|up - up-left|) is worked out
// apart from the chain that runs from one pixel to the next, and the chain stays on 16-bit lanes:
// the sum is cut to a byte by a mask, and packed to bytes only for the store.
void paethRgba(unsigned char* out, const unsigned char* in, const unsigned char* up, size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = zero;
    __m128i c = zero;
    for (size_t i = 0; i < bytes; i += 4) {
        const __m128i b = _mm_unpacklo_epi8(loadPixel(up + i), zero);
        const __m128i filtered = _mm_unpacklo_epi8(loadPixel(in + i), zero);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i sum = _mm_add_epi16(bc, ac);
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
        const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
        // Not a: a is farther than b or c. Not b (of b and c): b is farther than c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
        const __m128i nearest = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
        a = _mm_and_si128(_mm_add_epi16(filtered, nearest), low);
        storePixel(out + i, _mm_packus_epi16(a, zero));
        c = b;
    }
}

// Sixteen bytes a step; out may lie one byte before in, as every step reads before it writes.
void upRow(unsigned char* out, const unsigned char* in, const unsigned char* up, size_t bytes) {
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
    for (; i < bytes; ++i) {
        out[i] = static_cast<unsigned char>(in[i] + up[i]);
    }
}
#endif

// Undoes one row's filter into out; up is the row above as it came out (zeros above the first).
// out may lie one byte before in.
// False for a filter type PNG does not have.
bool unfilterRow(int filter, unsigned char* out, const unsigned char* in, const unsigned char* up,
                 size_t bytes, size_t pixel) {
    switch (filter) {
        case 0:
            std::memmove(out, in, bytes);
            return true;
        case 1:
#ifdef __SSE2__
            if (pixel == 4) {
                subRgba(out, in, bytes);
                return true;
            }
#endif
            std::memmove(out, in, pixel);
            for (size_t i = pixel; i < bytes; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + out[i - pixel]);
            }
            return true;
        case 2:
#ifdef __SSE2__
            upRow(out, in, up, bytes);
#else
            for (size_t i = 0; i < bytes; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + up[i]);
            }
#endif
            return true;
        case 3:
#ifdef __SSE2__
            if (pixel == 4) {
                averageRgba(out, in, up, bytes);
                return true;
            }
#endif
            for (size_t i = 0; i < pixel; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + (up[i] >> 1));
            }
            for (size_t i = pixel; i < bytes; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + ((out[i - pixel] + up[i]) >> 1));
            }
            return true;
        case 4:
#ifdef __SSE2__
            if (pixel == 4) {
                paethRgba(out, in, up, bytes);
                return true;
            }
#endif
            for (size_t i = 0; i < pixel; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + up[i]);
            }
            for (size_t i = pixel; i < bytes; ++i) {
                out[i] = static_cast<unsigned char>(in[i] + paethOf(out[i - pixel], up[i], up[i - pixel]));
            }
            return true;
        default:
            return false;
    }
}

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = 0;
    const unsigned char* palette = nullptr;  // PLTE's entries, three bytes each
    int colours = 0;
    std::vector<std::string_view> data;  // the IDAT chunks' contents, in order
};

// The surface the picture library makes for these samples: the same call with the same masks.
// The bytes of a pixel in the surface made for these samples.
int surfaceBytesOf(int colourType) {
    return colourType == kGreyAlpha ? 4 : samplesOf(colourType);
}

// Without pixels (the caller lends its own), or with SDL's own cleared ones.
SDL_Surface* makeSurface(const Header& header, bool withoutPixels) {
    const int channels = surfaceBytesOf(header.colourType);
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (channels >= 3) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        r = 0x000000FF;
        g = 0x0000FF00;
        b = 0x00FF0000;
        a = channels == 4 ? 0xFF000000 : 0;
#else
        const int s = channels == 4 ? 0 : 8;
        r = 0xFF000000 >> s;
        g = 0x00FF0000 >> s;
        b = 0x0000FF00 >> s;
        a = 0x000000FF >> s;
#endif
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, withoutPixels ? 0 : static_cast<int>(header.width),
                             withoutPixels ? 0 : static_cast<int>(header.height), 8 * channels, r, g, b, a);
    if (surface && surface->format->palette) {
        // Written straight into the palette, as the picture library does: the entries past the
        // file's colours stay as the surface was made.
        SDL_Palette* palette = surface->format->palette;
        if (header.colourType == kGrey) {
            palette->ncolors = 256;
            for (int i = 0; i < 256; ++i) {
                palette->colors[i].r = palette->colors[i].g = palette->colors[i].b = static_cast<Uint8>(i);
            }
        } else {
            palette->ncolors = header.colours;
            for (int i = 0; i < header.colours; ++i) {
                palette->colors[i].r = header.palette[3 * i];
                palette->colors[i].g = header.palette[3 * i + 1];
                palette->colors[i].b = header.palette[3 * i + 2];
            }
        }
    }
    return surface;
}

// The picture library stops at a chunk longer than this: 8 MB, or for the image data what the
// picture's rows could take with the stream's own overhead.
uint64_t mostChunkBytes(std::string_view type, const Header& header) {
    constexpr uint64_t kMostBytes = 8000000;
    constexpr uint64_t kMostLength = 0x7FFFFFFF;
    if (type != "IDAT") {
        return kMostBytes;
    }
    const uint64_t row = uint64_t{header.width} * static_cast<uint64_t>(samplesOf(header.colourType)) + 1;
    const uint64_t data =
        std::min(row * header.height, kMostLength) + 6 + 5 * (std::min<uint64_t>(row, 32566) + 1);
    return std::max(kMostBytes, std::min(data, kMostLength));
}

// Reads the chunks up to the end of the image data: nothing when the picture can be read on.
std::optional<PngDecoded> readChunks(std::string_view bytes, Header& header) {
    const auto* file = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t at = sizeof kSignature;
    bool first = true;
    bool inData = false;
    while (true) {
        if (bytes.size() - at < 8) {
            if (inData && at == bytes.size()) {
                return std::nullopt;  // the picture library reads no further than the image data either
            }
            return damaged(inData ? "the file ends after the image data"
                                  : "the file ends before the image data");
        }
        const uint32_t length = bigEndian(file + at);
        const std::string_view type(bytes.data() + at + 4, 4);
        if (inData && type != "IDAT") {
            return std::nullopt;
        }
        for (const char letter : type) {
            if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
                return damaged("a chunk's type is not four letters");
            }
        }
        if (length > mostChunkBytes(type, header)) {
            return damaged(std::string(type) + ": chunk data is too large");
        }
        if (bytes.size() - at - 8 < uint64_t{length} + 4) {
            return damaged("the file ends inside its " + std::string(type) + " chunk");
        }
        const unsigned char* content = file + at + 8;
        const bool critical = (type[0] & 0x20) == 0;
        if (critical &&
            libdeflate_crc32(0, file + at + 4, length + size_t{4}) != bigEndian(content + length)) {
            return damaged(std::string(type) + ": CRC error");
        }
        at += size_t{length} + 12;
        if (first != (type == "IHDR")) {
            return damaged(first ? "the file does not start with IHDR" : "IHDR: out of place");
        }
        if (type == "IHDR") {
            first = false;
            if (length != 13) {
                return damaged("IHDR: invalid length");
            }
            header.width = bigEndian(content);
            header.height = bigEndian(content + 4);
            const int depth = content[8];
            header.colourType = content[9];
            if (header.width == 0 || header.height == 0) {
                return damaged("IHDR: the picture has no pixels");
            }
            if (header.width > kMostPixelsASide || header.height > kMostPixelsASide) {
                return damaged("IHDR: the picture is wider or taller than 1000000 pixels");
            }
            if (content[10] != 0 || content[11] != 0 || content[12] > 1) {
                return damaged("IHDR: unknown compression, filter or interlace method");
            }
            if (depth != 8 || samplesOf(header.colourType) == 0 || content[12] != 0) {
                return notMine();
            }
            const uint64_t raw = (uint64_t{header.width} * samplesOf(header.colourType) + 1) * header.height;
            if (raw > kMostInflation * (bytes.size() + 1)) {
                return PngDecoded{PngVerdict::kRefused, nullptr,
                                  "IHDR: " + std::to_string(header.width) + " x " +
                                      std::to_string(header.height) + " pixels are more than a file of " +
                                      std::to_string(bytes.size()) + " bytes can hold"};
            }
        } else if (type == "PLTE") {
            if (header.palette || length % 3 != 0 || length == 0 || length > 768) {
                if (header.colourType == kPalette) {
                    return damaged("PLTE: invalid");
                }
                return notMine();
            }
            if (header.colourType == kGrey || header.colourType == kGreyAlpha) {
                return notMine();
            }
            header.palette = content;
            header.colours = static_cast<int>(length / 3);
        } else if (type == "IDAT") {
            if (header.colourType == kPalette && !header.palette) {
                return damaged("PLTE: missing before the image data");
            }
            inData = true;
            header.data.emplace_back(reinterpret_cast<const char*>(content), length);
        } else if (type == "tRNS") {
            return notMine();  // a transparent colour: the picture library's
        } else if (critical) {
            return damaged(std::string(type) + ": unknown critical chunk before the image data");
        }
    }
}

struct SdlMemory {
    void operator()(unsigned char* memory) const { SDL_SIMDFree(memory); }
};

struct Inflater {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

PngDecoded decodePng(std::string_view bytes) {
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        return notMine();
    }
    Header header;
    if (std::optional<PngDecoded> stop = readChunks(bytes, header)) {
        return std::move(*stop);
    }
    // One stream over every IDAT chunk: a single chunk (the usual case) is read where it lies.
    std::string joined;
    std::string_view stream = header.data.front();
    if (header.data.size() > 1) {
        for (std::string_view part : header.data) {
            joined.append(part);
        }
        stream = joined;
    }
    const size_t samples = static_cast<size_t>(samplesOf(header.colourType));
    const size_t rowBytes = size_t{header.width} * samples;
    const size_t raw = (rowBytes + 1) * header.height;
    // A stream that says its window is small is read by the picture library with that window:
    // it is left to it unless no copy in this picture could reach that far.
    if (!stream.empty()) {
        const int window = static_cast<unsigned char>(stream[0]) >> 4;
        if (window < 7 && raw > (size_t{1} << (window + 8))) {
            return notMine();
        }
    }
    // Rows that fit where their stream lay (every row a byte shorter than its filtered form, or as
    // long) are unfiltered in place and the inflated memory becomes the picture's: a big picture
    // is never held twice over. Grey with alpha comes out as RGBA: its rows are unfiltered where
    // they lie, one byte back over their own filter byte, then spread into the surface.
    const bool spread = header.colourType == kGreyAlpha;
    const size_t pitch =
        (size_t{header.width} * static_cast<size_t>(surfaceBytesOf(header.colourType)) + 3) & ~size_t{3};
    const bool inPlace = !spread && pitch <= rowBytes + 1 && pitch * header.height <= size_t{INT32_MAX};
    std::unique_ptr<unsigned char, SdlMemory> inflated(static_cast<unsigned char*>(SDL_SIMDAlloc(raw)));
    const std::unique_ptr<libdeflate_decompressor, Inflater> inflater(libdeflate_alloc_decompressor());
    if (!inflated || !inflater) {
        return damaged("out of memory");
    }
    size_t taken = 0;
    size_t given = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater.get(), stream.data(), stream.size(), inflated.get(), raw, &taken, &given);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        return damaged("IDAT: too much image data");
    }
    if (result != LIBDEFLATE_SUCCESS) {
        return damaged("IDAT: damaged compressed data");
    }
    if (given < raw) {
        return damaged("IDAT: not enough image data");
    }
    if (taken < stream.size()) {
        return damaged("IDAT: extra compressed data");
    }
    SDL_Surface* surface = makeSurface(header, inPlace);
    if (!surface) {
        return damaged(SDL_GetError());
    }
    unsigned char* pixels = inPlace ? inflated.get() : static_cast<unsigned char*>(surface->pixels);
    const std::vector<unsigned char> zeros(rowBytes, 0);
    const unsigned char* up = zeros.data();
    for (size_t y = 0; y < header.height; ++y) {
        // In place, a row's output starts at least a byte before its input: each step of the
        // unfiltering reads its bytes before it writes over them.
        unsigned char* row = inflated.get() + y * (rowBytes + 1);
        const int filter = row[0];
        unsigned char* out = spread ? row : pixels + y * pitch;
        if (!unfilterRow(filter, out, row + 1, up, rowBytes, samples)) {
            SDL_FreeSurface(surface);
            return damaged("IDAT: unknown filter type " + std::to_string(filter));
        }
        if (inPlace) {
            std::memset(out + rowBytes, 0, pitch - rowBytes);  // a row's padding, cleared as SDL's is
        }
        up = out;
    }
    if (spread) {
        for (size_t y = 0; y < header.height; ++y) {
            const unsigned char* in = inflated.get() + y * (rowBytes + 1);
            unsigned char* out = pixels + y * pitch;
            for (size_t x = 0; x < header.width; ++x) {
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[2 * x];
                out[4 * x + 3] = in[2 * x + 1];
            }
        }
    }
    if (inPlace) {
        // The surface takes the memory as SDL's own: freed with the surface, as SDL frees its own.
        surface->w = static_cast<int>(header.width);
        surface->h = static_cast<int>(header.height);
        surface->pitch = static_cast<int>(pitch);
        surface->pixels = inflated.release();
        surface->flags |= SDL_SIMD_ALIGNED;
        SDL_SetClipRect(surface, nullptr);
    }
    return {PngVerdict::kDecoded, surface, {}};
}

}  // namespace sdl
