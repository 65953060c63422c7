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

void blendRow(uint32_t* row, int width, const Tint* tints, int count) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasWidestVectors()) {
        const int done = blendRowWidest(row, width, tints, count);
        row += done;
        width -= done;
    }
    if (hasWideVectors()) {
        const int done = blendRowWide(row, width, tints, count);
        row += done;
        width -= done;
    }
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
