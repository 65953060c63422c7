#include "platform/sdl/nearest_copy.h"

#include <algorithm>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KE_NEAREST_LOOPS 1
#endif

namespace sdl {
#if defined(KE_NEAREST_LOOPS)
namespace {

// Beyond these SDL's 16.16 steps no longer hold: such a copy stays SDL's.
constexpr int kMaxSource = 32767;
constexpr int kMaxTarget = 65535;

bool inside(const SDL_Rect& inner, const SDL_Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// One source pixel over one frame pixel, as SDL lays it: the colour tinted, the alpha faded, the
// colour weighed by that alpha, the frame by the rest; each step divided by 255 and cut down. The
// fourth byte of the frame's pixel is cleared, as SDL's loop leaves it.
uint32_t laidOver(uint32_t source, uint32_t frame, const Modulation& tint) {
    const uint32_t alpha = (source >> 24) * tint.a / 255;
    const uint32_t keep = 255 - alpha;
    const uint32_t r = ((source >> 16) & 0xFF) * tint.r / 255 * alpha / 255;
    const uint32_t g = ((source >> 8) & 0xFF) * tint.g / 255 * alpha / 255;
    const uint32_t b = (source & 0xFF) * tint.b / 255 * alpha / 255;
    return ((r + keep * ((frame >> 16) & 0xFF) / 255) << 16) |
           ((g + keep * ((frame >> 8) & 0xFF) / 255) << 8) | (b + keep * (frame & 0xFF) / 255);
}

// The loops below hold each pixel's four bytes in 16-bit lanes (blue, green, red, alpha). A
// product of two bytes divided by 255 and cut down is its high half times 0x8081, shifted by 7:
// exact for every 16-bit value. Every sum stays below 256, so the pack to bytes never saturates.

// Eight pixels' lanes laid over the frame's, on the wider vector unit of the machines that have one.
__attribute__((target("avx2"), always_inline)) inline __m256i div255(__m256i v) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

__attribute__((target("avx2"), always_inline)) inline __m256i laidOverWide(__m256i source, __m256i frame,
                                                                           __m256i tint) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i tinted = div255(_mm256_mullo_epi16(source, tint));
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(tinted, 0xFF), 0xFF);
    const __m256i weighed = div255(_mm256_mullo_epi16(tinted, alpha));
    return _mm256_add_epi16(weighed, div255(_mm256_mullo_epi16(_mm256_sub_epi16(full, alpha), frame)));
}

// Eight pixels of a row at a time, where they take their pixels from at most sixteen source
// columns (a picture shown at half its size or more): those are loaded whole and picked from
// (the machine's gather is several times slower). Returns how many it laid.
__attribute__((target("avx2"))) int drawRowWide(const uint32_t* source, int sourceWidth,
                                                const int32_t* columns, int width, uint32_t* row,
                                                const Modulation& tint) {
    const __m256i tints = _mm256_setr_epi16(tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a,
                                            tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a);
    const __m256i colour = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL);
    const __m256i firstEight = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i seven = _mm256_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const int base = columns[x];
        if (columns[x + 7] - base >= 16) {
            break;
        }
        const int* from = reinterpret_cast<const int*>(source + base);
        __m256i low{}, high{};
        if (base + 16 <= sourceWidth) {
            low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
        } else {
            // Not a column past the row's end is read.
            const __m256i left = _mm256_set1_epi32(sourceWidth - base);
            low = _mm256_maskload_epi32(from, _mm256_cmpgt_epi32(left, firstEight));
            high = _mm256_maskload_epi32(
                from + 8, _mm256_cmpgt_epi32(_mm256_sub_epi32(left, _mm256_set1_epi32(8)), firstEight));
        }
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)),
                                            _mm256_set1_epi32(base));
        const __m256i pixels =
            _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, at), _mm256_permutevar8x32_epi32(high, at),
                               _mm256_cmpgt_epi32(at, seven));
        auto* out = reinterpret_cast<__m256i*>(row + x);
        const __m256i under = _mm256_loadu_si256(out);
        const __m256i first = laidOverWide(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(pixels)),
                                           _mm256_cvtepu8_epi16(_mm256_castsi256_si128(under)), tints);
        const __m256i second = laidOverWide(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(pixels, 1)),
                                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(under, 1)), tints);
        const __m256i packed =
            _mm256_packus_epi16(_mm256_and_si256(first, colour), _mm256_and_si256(second, colour));
        _mm256_storeu_si256(out, _mm256_permute4x64_epi64(packed, 0xD8));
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
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i div255(__m512i v) {
    return _mm512_srli_epi16(_mm512_mulhi_epu16(v, _mm512_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i laidOverWidest(__m512i source,
                                                                                         __m512i frame,
                                                                                         __m512i tint) {
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i tinted = div255(_mm512_mullo_epi16(source, tint));
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(tinted, 0xFF), 0xFF);
    const __m512i weighed = div255(_mm512_mullo_epi16(tinted, alpha));
    return _mm512_add_epi16(weighed, div255(_mm512_mullo_epi16(_mm512_sub_epi16(full, alpha), frame)));
}

// The whole row sixteen pixels at a time, the last few under a mask: those taking their pixels
// from at most 32 source columns pick them from two loads, the rest gather them. The next row's
// source pixels and frame pixels (unless there are none) are asked for ahead: a picture's rows
// are too short for the machine to see them coming.
__attribute__((target("avx512f,avx512bw"))) void drawRowWidest(const uint32_t* source, int sourceWidth,
                                                               const int32_t* columns, int width,
                                                               uint32_t* row, const Modulation& tint,
                                                               const uint32_t* nextSource,
                                                               uint32_t* nextRow) {
    const uint64_t lanes =
        uint64_t{tint.b} | (uint64_t{tint.g} << 16) | (uint64_t{tint.r} << 32) | (uint64_t{tint.a} << 48);
    const __m512i tints = _mm512_set1_epi64(static_cast<int64_t>(lanes));
    const __m512i colour = _mm512_set1_epi64(0x0000FFFFFFFFFFFFLL);
    // The pack works within each 16-byte block: put the blocks back in pixel order.
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (int x = 0; x < width; x += 16) {
        const int count = std::min(16, width - x);
        const auto pixelsHere = static_cast<__mmask16>(count == 16 ? 0xFFFF : (1u << count) - 1);
        const int base = columns[x];
        if (nextRow != nullptr) {
            __builtin_prefetch(nextRow + x, 1);
            if (nextSource != source) {
                __builtin_prefetch(nextSource + base);
                __builtin_prefetch(nextSource + base + 16);
            }
        }
        const __m512i at = _mm512_maskz_loadu_epi32(pixelsHere, columns + x);
        __m512i pixels{};
        if (columns[x + count - 1] - base < 32) {
            const uint32_t* from = source + base;
            __m512i low{}, high{};
            if (base + 32 <= sourceWidth) {
                low = _mm512_loadu_si512(from);
                high = _mm512_loadu_si512(from + 16);
            } else {
                // Not a column past the row's end is read.
                const int left = sourceWidth - base;
                low = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(left >= 16 ? 0xFFFF : (1u << left) - 1),
                                               from);
                high = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(left >= 32  ? 0xFFFF
                                                                       : left > 16 ? (1u << (left - 16)) - 1
                                                                                   : 0),
                                                from + 16);
            }
            pixels = _mm512_permutex2var_epi32(low, _mm512_sub_epi32(at, _mm512_set1_epi32(base)), high);
        } else {
            pixels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), pixelsHere, at, source, 4);
        }
        const __m512i under = _mm512_maskz_loadu_epi32(pixelsHere, row + x);
        const __m512i first = laidOverWidest(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(pixels)),
                                             _mm512_cvtepu8_epi16(_mm512_castsi512_si256(under)), tints);
        const __m512i second =
            laidOverWidest(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(pixels, 1)),
                           _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(under, 1)), tints);
        const __m512i packed =
            _mm512_packus_epi16(_mm512_and_si512(first, colour), _mm512_and_si512(second, colour));
        _mm512_mask_storeu_epi32(row + x, pixelsHere, _mm512_permutexvar_epi64(order, packed));
    }
}
#pragma GCC diagnostic pop

}  // namespace
#endif

NearestCopy::NearestCopy() : NearestCopy(VectorUnit::k64Bytes) {}

NearestCopy::NearestCopy(VectorUnit widest) : unit_(VectorUnit::k16Bytes) {
    for (const VectorUnit unit : {VectorUnit::k32Bytes, VectorUnit::k64Bytes}) {
        if (unit <= widest && EnlargedCopy::machineHas(unit)) {
            unit_ = unit;
        }
    }
}

#if defined(KE_NEAREST_LOOPS)
bool NearestCopy::draw(const PixelRows& picture, const SDL_Rect& src, const SDL_Rect& to,
                       const PixelRows& frame, const SDL_Rect& clip, const Modulation& tint) {
    SDL_Rect area{};
    const SDL_Rect whole{0, 0, frame.width, frame.height};
    if ((to.w == src.w && to.h == src.h) || src.w < 1 || src.h < 1 || src.w > kMaxSource ||
        src.h > kMaxSource || to.w < 1 || to.h < 1 || to.w > kMaxTarget || to.h > kMaxTarget ||
        !inside(src, {0, 0, picture.width, picture.height}) || !SDL_IntersectRect(&clip, &whole, &area) ||
        !inside(to, area)) {
        return false;
    }
    // SDL's steps: the first shown pixel half a step in, each next one a step further on.
    const uint32_t stepX = (static_cast<uint32_t>(src.w) << 16) / static_cast<uint32_t>(to.w);
    const uint32_t stepY = (static_cast<uint32_t>(src.h) << 16) / static_cast<uint32_t>(to.h);
    columns_.resize(static_cast<size_t>(to.w));
    uint32_t position = stepX / 2;
    for (int32_t& column : columns_) {
        column = static_cast<int32_t>(position >> 16);
        position += stepX;
    }
    const auto sourceRow = [&](uint32_t at) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(picture.pixels) +
                                                 static_cast<size_t>(src.y + (at >> 16)) * picture.pitch) +
               src.x;
    };
    const auto frameRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(frame.pixels) +
                                           static_cast<size_t>(to.y + y) * frame.pitch) +
               to.x;
    };
    position = stepY / 2;
    for (int y = 0; y < to.h; ++y, position += stepY) {
        const uint32_t* source = sourceRow(position);
        uint32_t* row = frameRow(y);
        if (unit_ == VectorUnit::k64Bytes) {
            const bool last = y + 1 == to.h;
            drawRowWidest(source, src.w, columns_.data(), to.w, row, tint,
                          last ? nullptr : sourceRow(position + stepY), last ? nullptr : frameRow(y + 1));
            continue;
        }
        int x = 0;
        if (unit_ != VectorUnit::k16Bytes) {
            x += drawRowWide(source, src.w, columns_.data() + x, to.w - x, row + x, tint);
        }
        for (; x < to.w; ++x) {
            row[x] = laidOver(source[columns_[static_cast<size_t>(x)]], row[x], tint);
        }
    }
    return true;
}
#else
// Elsewhere (the browser) SDL draws these copies itself.
bool NearestCopy::draw(const PixelRows&, const SDL_Rect&, const SDL_Rect&, const PixelRows&, const SDL_Rect&,
                       const Modulation&) {
    (void)unit_;
    return false;
}
#endif

}  // namespace sdl
