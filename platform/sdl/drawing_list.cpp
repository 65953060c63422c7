#include "platform/sdl/drawing_list.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace sdl {
namespace {

// The most rectangles held at once: an overlay's dims come in twos and threes.
constexpr size_t kMaxDims = kMaxTints;

// One tint over one pixel.
uint32_t blendPixel(uint32_t pixel, const Tint& tint) {
    const uint32_t rb = (((pixel & 0x00FF00FFu) * tint.keep + tint.redBlue) >> 8) & 0x00FF00FFu;
    const uint32_t g = (((pixel & 0x0000FF00u) * tint.keep + tint.green) >> 8) & 0x0000FF00u;
    return (pixel & 0xFF000000u) | rb | g;
}

// A tint's multiplier and its colour's share of each byte, as the lanes below take them.
struct Lanes {
    uint16_t keep, blue, green, red;
};

Lanes lanesOf(const Tint& tint) {
    return {static_cast<uint16_t>(tint.keep), static_cast<uint16_t>(tint.redBlue & 0xFFFFu),
            static_cast<uint16_t>(tint.green >> 8), static_cast<uint16_t>(tint.redBlue >> 16)};
}

// The lanes below: a pixel's four bytes widened to 16 bits each, times keep plus the colour's
// share, shifted back. A channel's product stays below 2^16 and each tint's result below 256,
// so the next tint takes the very bytes a pass of its own would have read. The fourth byte is
// multiplied by 256 and shifted back: it stays.
#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels at a time, on the wider vector unit of the machines that have one. Returns how
// many pixels it blended.
__attribute__((target("avx2"))) int blendRowWide(uint32_t* row, int width, const Tint* tints, int count) {
    __m256i keep[kMaxTints], add[kMaxTints];
    for (int t = 0; t < count; ++t) {
        const Lanes l = lanesOf(tints[t]);
        const auto k = static_cast<int16_t>(l.keep), b = static_cast<int16_t>(l.blue);
        const auto g = static_cast<int16_t>(l.green), r = static_cast<int16_t>(l.red);
        keep[t] = _mm256_setr_epi16(k, k, k, 256, k, k, k, 256, k, k, k, 256, k, k, k, 256);
        add[t] = _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
    }
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i pixels = _mm256_loadu_si256(at);
        __m256i low = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(pixels));
        __m256i high = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(pixels, 1));
        for (int t = 0; t < count; ++t) {
            low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(low, keep[t]), add[t]), 8);
            high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(high, keep[t]), add[t]), 8);
        }
        _mm256_storeu_si256(at, _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
    }
    return x;
}

// Sixteen pixels at a time where the machine has 64-byte vectors. GCC's AVX-512 header starts
// some results from a register it leaves undefined on purpose, which its uninitialised-use
// warning mistakes for a fault once inlined here.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
__attribute__((target("avx512f,avx512bw"))) int blendRowWidest(uint32_t* row, int width, const Tint* tints,
                                                               int count) {
    __m512i keep[kMaxTints], add[kMaxTints];
    for (int t = 0; t < count; ++t) {
        const Lanes l = lanesOf(tints[t]);
        const auto k = static_cast<int64_t>(l.keep);
        const uint64_t b = l.blue, g = l.green, r = l.red;
        keep[t] = _mm512_set1_epi64(static_cast<int64_t>(k | (k << 16) | (k << 32) | (uint64_t{256} << 48)));
        add[t] = _mm512_set1_epi64(static_cast<int64_t>(b | (g << 16) | (r << 32)));
    }
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        auto* at = reinterpret_cast<__m512i*>(row + x);
        const __m512i pixels = _mm512_loadu_si512(at);
        __m512i low = _mm512_cvtepu8_epi16(_mm512_castsi512_si256(pixels));
        __m512i high = _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(pixels, 1));
        for (int t = 0; t < count; ++t) {
            low = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(low, keep[t]), add[t]), 8);
            high = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(high, keep[t]), add[t]), 8);
        }
        // The pack works within each 16-byte block: put the blocks back in pixel order.
        const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
        _mm512_storeu_si512(at, _mm512_permutexvar_epi64(order, _mm512_packus_epi16(low, high)));
    }
    return x;
}
#pragma GCC diagnostic pop

// Where the machine can pick bytes out of a 64-byte table (AVX-512 VBMI), a pixel's channels are
// looked up instead: what the tints, one after the other, make of each of the 256 values of a
// channel, worked out once with the lanes' very arithmetic. An overlay's tints are the same for
// every row, so the tables are made once for a whole pass.
struct TintTables {
    int count = -1;
    Tint tints[kMaxTints];
    bool grey = false;                    // every channel takes the same table
    alignas(64) uint8_t channel[3][256];  // blue, green, red
};

const TintTables& tablesOf(const Tint* tints, int count) {
    // A row of an overlay is cut into a few pieces with their own tints (the dim alone, the dim
    // and the band): the tables of the last few stay.
    constexpr int kKept = 4;
    thread_local TintTables kept[kKept];
    thread_local int next = 0;
    for (const TintTables& known : kept) {
        if (known.count == count &&
            std::memcmp(known.tints, tints, sizeof(Tint) * static_cast<size_t>(count)) == 0) {
            return known;
        }
    }
    TintTables& made = kept[next];
    next = (next + 1) % kKept;
    made.count = count;
    std::memcpy(made.tints, tints, sizeof(Tint) * static_cast<size_t>(count));
    Lanes lanes[kMaxTints];
    made.grey = true;
    for (int t = 0; t < count; ++t) {
        lanes[t] = lanesOf(tints[t]);
        made.grey = made.grey && lanes[t].blue == lanes[t].green && lanes[t].green == lanes[t].red;
    }
    for (int c = 0; c < 3; ++c) {
        for (uint32_t value = 0; value < 256; ++value) {
            uint32_t out = value;
            for (int t = 0; t < count; ++t) {
                const uint32_t share = c == 0 ? lanes[t].blue : c == 1 ? lanes[t].green : lanes[t].red;
                out = (out * lanes[t].keep + share) >> 8;
            }
            made.channel[c][value] = static_cast<uint8_t>(out);
        }
    }
    return made;
}

#define KE_LOOKUP __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// As above, GCC's header trips its own uninitialised-use warning.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The 64 bytes' new values from a 256-byte table held in four registers.
KE_LOOKUP inline __attribute__((always_inline)) __m512i lookUp(__m512i bytes, const __m512i (&table)[4]) {
    const __m512i low = _mm512_permutex2var_epi8(table[0], bytes, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], bytes, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

KE_LOOKUP void loadTable(const uint8_t* from, __m512i (&table)[4]) {
    for (int k = 0; k < 4; ++k) {
        table[k] = _mm512_load_si512(from + 64 * k);
    }
}

// Sixteen pixels' colour bytes from the tables, their fourth bytes kept.
KE_LOOKUP inline __attribute__((always_inline)) __m512i sixteenLookedUp(__m512i pixels, bool grey,
                                                                        const __m512i (&blue)[4],
                                                                        const __m512i (&green)[4],
                                                                        const __m512i (&red)[4]) {
    // Which bytes of sixteen pixels are blue, green and red.
    constexpr __mmask64 kBlue = 0x1111111111111111ull, kGreen = kBlue << 1, kRed = kBlue << 2;
    __m512i out = lookUp(pixels, blue);
    if (!grey) {
        out = _mm512_mask_blend_epi8(kGreen, out, lookUp(pixels, green));
        out = _mm512_mask_blend_epi8(kRed, out, lookUp(pixels, red));
    }
    return _mm512_mask_blend_epi8(kBlue | kGreen | kRed, pixels, out);
}

// The whole row sixteen pixels at a time, the last few under a mask.
KE_LOOKUP void blendRowLookedUp(uint32_t* row, int width, const TintTables& tables) {
    __m512i blue[4], green[4], red[4];
    loadTable(tables.channel[0], blue);
    loadTable(tables.channel[1], green);
    loadTable(tables.channel[2], red);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        auto* at = reinterpret_cast<__m512i*>(row + x);
        _mm512_storeu_si512(at, sixteenLookedUp(_mm512_loadu_si512(at), tables.grey, blue, green, red));
    }
    if (x < width) {
        const auto here = static_cast<__mmask16>((1u << (width - x)) - 1);
        _mm512_mask_storeu_epi32(
            row + x, here,
            sixteenLookedUp(_mm512_maskz_loadu_epi32(here, row + x), tables.grey, blue, green, red));
    }
}
#pragma GCC diagnostic pop

bool canLookUp() {
    static const bool can = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return can;
}

bool hasWideVectors() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

bool hasWidestVectors() {
    static const bool widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return widest;
}
#endif

}  // namespace

Tint tintOf(const ke::Color4B& color) {
    const uint32_t alpha = color.a + (color.a >> 7);  // 0..256
    return {256 - alpha, ((static_cast<uint32_t>(color.r) << 16) | color.b) * alpha,
            (static_cast<uint32_t>(color.g) << 8) * alpha};
}

void blendRow(uint32_t* row, int width, const Tint* tints, int count, VectorUnit widest) {
#if defined(__x86_64__) && defined(__GNUC__)
    // A table pays for its making over a row of some length (an overlay's are the frame's width).
    if (widest == VectorUnit::k64Bytes && width >= 64 && canLookUp()) {
        blendRowLookedUp(row, width, tablesOf(tints, count));
        return;
    }
    if (widest == VectorUnit::k64Bytes && hasWidestVectors()) {
        const int done = blendRowWidest(row, width, tints, count);
        row += done;
        width -= done;
    }
    if (widest != VectorUnit::k16Bytes && hasWideVectors()) {
        const int done = blendRowWide(row, width, tints, count);
        row += done;
        width -= done;
    }
#else
    (void)widest;  // only this machine's own vector unit here
#endif
    // Four pixels at a time with the vector unit every machine has (a plain one has no 32-bit
    // multiplication, hence the 16-bit lanes).
    using Bytes = uint8_t __attribute__((vector_size(8)));
    using Words = uint16_t __attribute__((vector_size(16)));
    Words keep[kMaxTints], add[kMaxTints];
    for (int t = 0; t < count; ++t) {
        const Lanes l = lanesOf(tints[t]);
        keep[t] = Words{l.keep, l.keep, l.keep, 256, l.keep, l.keep, l.keep, 256};
        add[t] = Words{l.blue, l.green, l.red, 0, l.blue, l.green, l.red, 0};
    }
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Bytes half[2];
        std::memcpy(half, row + x, sizeof half);
        for (Bytes& pixels : half) {
            Words wide = __builtin_convertvector(pixels, Words);
            for (int t = 0; t < count; ++t) {
                wide = (wide * keep[t] + add[t]) >> 8;
            }
            pixels = __builtin_convertvector(wide, Bytes);
        }
        std::memcpy(row + x, half, sizeof half);
    }
    for (; x < width; ++x) {
        for (int t = 0; t < count; ++t) {
            row[x] = blendPixel(row[x], tints[t]);
        }
    }
}

bool DrawingList::holdDim(const SDL_Rect& area, const Tint& tint) {
    if (dims_.size() == kMaxDims) {
        return false;
    }
    dims_.push_back({area, tint});
    return true;
}

void DrawingList::layDims(const PixelRows& frame) {
    int top = frame.height, bottom = 0;
    for (const Dim& dim : dims_) {
        top = std::min(top, dim.area.y);
        bottom = std::max(bottom, dim.area.y + dim.area.h);
    }
    Tint tints[kMaxTints];
    for (int y = top; y < bottom; ++y) {
        // The row cut where any dim over it begins or ends; each piece takes the dims over it in
        // the order they came.
        edges_.clear();
        for (const Dim& dim : dims_) {
            if (y >= dim.area.y && y < dim.area.y + dim.area.h) {
                edges_.push_back(dim.area.x);
                edges_.push_back(dim.area.x + dim.area.w);
            }
        }
        std::sort(edges_.begin(), edges_.end());
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frame.pixels) +
                                                static_cast<size_t>(y) * frame.pitch);
        for (size_t e = 0; e + 1 < edges_.size(); ++e) {
            const int left = edges_[e], right = edges_[e + 1];
            if (left == right) {
                continue;
            }
            int count = 0;
            for (const Dim& dim : dims_) {
                if (y >= dim.area.y && y < dim.area.y + dim.area.h && left >= dim.area.x &&
                    right <= dim.area.x + dim.area.w) {
                    tints[count++] = dim.tint;
                }
            }
            if (count > 0) {
                blendRow(row + left, right - left, tints, count);
            }
        }
    }
    dims_.clear();
}

void DrawingList::dropAll() {
    clear_.reset();
    dims_.clear();
}

}  // namespace sdl
