#include "platform/sdl/enlarged_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KE_WIDE_VECTORS 1
#endif

namespace sdl {
// The copy follows SDL as built for machines with the SSE2 unit; SDL built without it (the
// browser's) scales with plain loops that round between their two passes, and blends with other
// rounding too, so there SDL draws every copy itself.
#if defined(__SSE2__)
namespace {

// SDL keeps a scale's position in 16.16 fixed point and weighs two neighbours in 128ths.
constexpr int kFixedOne = 1 << 16;
constexpr int kWeightOne = 128;
// Beyond these SDL's fixed point or its own size limit no longer holds: such a copy stays SDL's.
constexpr int kMaxSource = 32767;
constexpr int kMaxTarget = 65535;

bool isEmpty(const SDL_Rect& rect) {
    return rect.w <= 0 || rect.h <= 0;
}

// The meet of two rectangles as SDL reports it: an empty one has no size at all, and two that
// miss each other give a size that is not positive.
SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
    if (isEmpty(a) || isEmpty(b)) {
        return {a.x, a.y, 0, 0};
    }
    const int left = std::max(a.x, b.x), right = std::min(a.x + a.w, b.x + b.w);
    const int top = std::max(a.y, b.y), bottom = std::min(a.y + a.h, b.y + b.h);
    return {left, top, right - left, bottom - top};
}

int rounded(double value) {
    return static_cast<int>(std::round(value));
}

const uint32_t* rowOf(const PixelRows& rows, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                             static_cast<size_t>(y) * rows.pitch);
}

uint32_t* rowOf(PixelRows& rows, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rows.pixels) +
                                       static_cast<size_t>(y) * rows.pitch);
}

// A source pixel over a frame pixel by the source's alpha: each byte's two shares rounded down
// apart, the fourth byte's share of the source taken whole (SDL's blend of 32-bit pixels).
uint32_t laidOver(uint32_t source, uint32_t frame) {
    const uint32_t alpha = source >> 24;
    if (alpha == 0) {
        return frame;
    }
    if (alpha == 255) {
        return source;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF, f = (frame >> shift) & 0xFF;
        const uint32_t share = shift == 24 ? 255 : alpha;
        out |= (((s * share) >> 8) + ((f * (255 - alpha)) >> 8)) << shift;
    }
    return out;
}

// Two source rows blended by weight (of 128) of the second: each pixel's four bytes as 16-bit
// lanes of one 64-bit word, the sums unscaled (at most 255 * 128).
void blendRows(const uint32_t* top, const uint32_t* bottom, int count, int weight, uint64_t* into) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i topWeight = _mm_set1_epi16(static_cast<int16_t>(kWeightOne - weight));
    const __m128i bottomWeight = _mm_set1_epi16(static_cast<int16_t>(weight));
    for (; x + 2 <= count; x += 2) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + x)), zero);
        const __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + x)), zero);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(t, topWeight), _mm_mullo_epi16(b, bottomWeight));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + x), sum);
    }
#endif
    for (; x < count; ++x) {
        uint64_t lanes = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint64_t t = (top[x] >> shift) & 0xFF, b = (bottom[x] >> shift) & 0xFF;
            lanes |= (t * static_cast<uint64_t>(kWeightOne - weight) + b * static_cast<uint64_t>(weight))
                     << (shift * 2);
        }
        into[x] = lanes;
    }
}

// What a pair of source columns gives every pixel between them in a row: nothing (no alpha in any
// of the four source pixels that weigh in: the frame stays), a mix to work out, or else the one
// opaque colour all four share (the ring of a scope), which is the pixel itself.
constexpr uint32_t kClear = 0;
constexpr uint32_t kMixed = 1;

// pairAlphas: the pair's vertically blended alpha lanes (the top 32 bits of its interleaved lanes).
uint32_t shapeOf(uint64_t pairAlphas, const uint32_t* top, const uint32_t* bottom) {
    if (pairAlphas == 0) {
        return kClear;
    }
    const uint32_t pixel = top[0];
    const bool same = top[1] == pixel && bottom[0] == pixel && bottom[1] == pixel;
    return same && (pixel >> 24) == 0xFF ? pixel : kMixed;
}

// Each column's pair of vertically blended neighbours interleaved channel by channel, ready for
// one multiply-add per pixel.
void pairUp(const uint64_t* lanes, int count, __m128i* pairs) {
    for (int k = 0; k < count; ++k) {
        pairs[k] = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + k)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + k + 1)));
    }
}

#if defined(KE_WIDE_VECTORS)
// Four columns of two source rows blended by their weights, in 16-bit lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i fourBlended(const uint32_t* top,
                                                                          const uint32_t* bottom,
                                                                          __m256i topWeight,
                                                                          __m256i bottomWeight) {
    const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom)));
    return _mm256_add_epi16(_mm256_mullo_epi16(t, topWeight), _mm256_mullo_epi16(b, bottomWeight));
}

// blendRows and pairUp in one pass, four columns a step, on the wider unit: pairs[k] for the
// count - 1 neighbouring pairs of count columns.
__attribute__((target("avx2"))) void pairRowsWide(const uint32_t* top, const uint32_t* bottom, int count,
                                                  int weight, uint64_t* lanes, __m128i* pairs) {
    const __m256i topWeight = _mm256_set1_epi16(static_cast<int16_t>(kWeightOne - weight));
    const __m256i bottomWeight = _mm256_set1_epi16(static_cast<int16_t>(weight));
    int k = 0;
    for (; k + 5 <= count; k += 4) {
        // Columns k to k + 3, and k + 1 to k + 4: interleaved they give pairs k and k + 2 (low) and
        // k + 1 and k + 3 (high), a pair in each 16-byte half.
        const __m256i these = fourBlended(top + k, bottom + k, topWeight, bottomWeight);
        const __m256i next = fourBlended(top + k + 1, bottom + k + 1, topWeight, bottomWeight);
        const __m256i low = _mm256_unpacklo_epi16(these, next), high = _mm256_unpackhi_epi16(these, next);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + k),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pairs + k + 2),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    blendRows(top + k, bottom + k, count - k, weight, lanes + k);
    pairUp(lanes + k, count - 1 - k, pairs + k);
}
#endif

// One pixel between a column pair by its weights, as four 32-bit sums of 2^14ths.
__m128i between(const __m128i& pair, const __m128i& weights) {
    return _mm_srli_epi32(_mm_madd_epi16(pair, weights), 14);
}

// Two source pixels (as 16-bit lanes) over two frame pixels, laidOver's arithmetic.
__m128i laidOver(__m128i source, __m128i frame) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m128i fourthByte = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m128i share = _mm_or_si128(alpha, fourthByte);
    const __m128i rest = _mm_xor_si128(alpha, _mm_set1_epi16(0xFF));
    const __m128i blended = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(source, share), 8),
                                          _mm_srli_epi16(_mm_mullo_epi16(frame, rest), 8));
    const __m128i clear = _mm_cmpeq_epi16(alpha, _mm_setzero_si128());
    const __m128i solid = _mm_cmpeq_epi16(alpha, _mm_set1_epi16(0xFF));
    const __m128i mixed = _mm_andnot_si128(_mm_or_si128(clear, solid), blended);
    return _mm_or_si128(mixed, _mm_or_si128(_mm_and_si128(clear, frame), _mm_and_si128(solid, source)));
}

#if defined(KE_WIDE_VECTORS)
// The same arithmetic four pixels at a time on a vector unit twice as wide, where the machine has
// one. Returns how many of count pixels it drew; the rest are left to the narrow loop.
__attribute__((target("avx2"))) __m256i fourBetween(const __m128i* pairs, const int* first,
                                                    const __m128i* weights) {
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pairs[first[0]]), pairs[first[1]], 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pairs[first[2]]), pairs[first[3]], 1);
    const __m256i sumsLow = _mm256_srli_epi32(
        _mm256_madd_epi16(low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights))), 14);
    const __m256i sumsHigh = _mm256_srli_epi32(
        _mm256_madd_epi16(high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 2))), 14);
    // Words of pixels 0 and 2 in the low half, 1 and 3 in the high one.
    return _mm256_packs_epi32(sumsLow, sumsHigh);
}

__attribute__((target("avx2"))) int copyWide(const __m128i* pairs, const int* first, const __m128i* weights,
                                             int count, uint32_t* line) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m256i words = fourBetween(pairs, first + x, weights + x);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

__attribute__((target("avx2"))) int blendWide(const __m128i* pairs, const int* first, const __m128i* weights,
                                              const uint32_t* shapes, int count, uint32_t* line) {
    const __m256i fourthByte = _mm256_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    const __m256i full = _mm256_set1_epi16(0xFF);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const int* at = first + x;
        const uint32_t shape[4] = {shapes[at[0]], shapes[at[1]], shapes[at[2]], shapes[at[3]]};
        if ((shape[0] | shape[1] | shape[2] | shape[3]) == kClear) {
            continue;
        }
        if (shape[0] > kMixed && shape[1] > kMixed && shape[2] > kMixed && shape[3] > kMixed) {
            std::memcpy(line + x, shape, sizeof shape);
            continue;
        }
        const __m256i words = fourBetween(pairs, at, weights + x);
        // Pixels 0 to 3 in order, a pixel's bytes in four 16-bit lanes.
        const __m256i source = _mm256_permute4x64_epi64(words, 0xD8);
        __m128i* into = reinterpret_cast<__m128i*>(line + x);
        const __m256i frame = _mm256_cvtepu8_epi16(_mm_loadu_si128(into));
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, 0xFF), 0xFF);
        const __m256i share = _mm256_or_si256(alpha, fourthByte);
        const __m256i rest = _mm256_xor_si256(alpha, full);
        const __m256i blended = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(source, share), 8),
                                                 _mm256_srli_epi16(_mm256_mullo_epi16(frame, rest), 8));
        const __m256i isClear = _mm256_cmpeq_epi16(alpha, _mm256_setzero_si256());
        const __m256i isSolid = _mm256_cmpeq_epi16(alpha, full);
        const __m256i mixed = _mm256_andnot_si256(_mm256_or_si256(isClear, isSolid), blended);
        const __m256i over = _mm256_or_si256(
            mixed, _mm256_or_si256(_mm256_and_si256(isClear, frame), _mm256_and_si256(isSolid, source)));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(over, over), 0x08);
        _mm_storeu_si128(into, _mm256_castsi256_si128(bytes));
    }
    return x;
}
#endif

#if defined(KE_WIDE_VECTORS)
#define KE_WIDEST __attribute__((target("avx512f,avx512bw,avx512vl")))
// GCC's own AVX-512 header starts some results from a register it leaves undefined on purpose,
// which its uninitialised-use warning mistakes for a fault once inlined here (the
// warning is back on past the widest loops).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The widest unit's sixteen pixels come from two registers of eight vertically blended source
// columns each; these pick, for the four multiply-adds of a stretch, each pixel's two columns
// channel by channel (the lanes of the first and the second interleaved) and its weights. The
// four 16-byte quarters of multiply-add q hold pixels q, 4 + q, 8 + q and 12 + q, so that the two
// packs leave the sixteen in order.
struct alignas(64) Picks {
    uint16_t lanes[4][32];    // which pixel's offset each 16-bit lane takes
    uint16_t channels[32];    // added to the offset: channel c of the first column, then of the second
    uint32_t weights[4][16];  // which pixel's weights each 32-bit lane takes
};

constexpr Picks makePicks() {
    Picks picks{};
    constexpr uint16_t kChannel[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    for (int q = 0; q < 4; ++q) {
        for (int j = 0; j < 32; ++j) {
            picks.lanes[q][j] = static_cast<uint16_t>(4 * (j / 8) + q);
        }
        for (int i = 0; i < 16; ++i) {
            picks.weights[q][i] = static_cast<uint32_t>(4 * (i / 4) + q);
        }
    }
    for (int j = 0; j < 32; ++j) {
        picks.channels[j] = kChannel[j % 8];
    }
    return picks;
}

constexpr Picks kPicks = makePicks();

// A source row pair blended vertically, sixteen columns at a time, for the widest unit; the
// lanes past count are written too (as zero), up to the next sixteen. The weights fit a byte
// each (the byte multiply-add) but for the first row's 128 when the second has none: then the
// first row's bytes are taken 128 times. The source row after bottom, which the rows below will
// want next (a picture is mostly larger than the cache keeps between two frames), is asked for
// ahead (unless there is none).
KE_WIDEST void blendRowsWidest(const uint32_t* top, const uint32_t* bottom, const uint32_t* ahead, int count,
                               int weight, uint64_t* into) {
    const __m512i weights = _mm512_set1_epi16(static_cast<int16_t>((weight << 8) | (kWeightOne - weight)));
    // Each half of the sixteen pixels in the low 8 bytes of the four 16-byte quarters, in order.
    const __m512i halves = _mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7);
    for (int x = 0; x < count; x += 16) {
        const __mmask16 mask = count - x >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (count - x)) - 1);
        const __m512i t = _mm512_permutexvar_epi64(halves, _mm512_maskz_loadu_epi32(mask, top + x));
        if (weight == 0) {
            _mm512_storeu_si512(into + x,
                                _mm512_slli_epi16(_mm512_unpacklo_epi8(t, _mm512_setzero_si512()), 7));
            _mm512_storeu_si512(into + x + 8,
                                _mm512_slli_epi16(_mm512_unpackhi_epi8(t, _mm512_setzero_si512()), 7));
            continue;
        }
        if (ahead != nullptr) {
            _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
        }
        const __m512i b = _mm512_permutexvar_epi64(halves, _mm512_maskz_loadu_epi32(mask, bottom + x));
        _mm512_storeu_si512(into + x, _mm512_maddubs_epi16(_mm512_unpacklo_epi8(t, b), weights));
        _mm512_storeu_si512(into + x + 8, _mm512_maddubs_epi16(_mm512_unpackhi_epi8(t, b), weights));
    }
}

#endif

bool hasWideVectors() {
#if defined(KE_WIDE_VECTORS)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool hasWidestVectors() {
#if defined(KE_WIDE_VECTORS)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

VectorUnit widestOnThisMachine() {
    return hasWidestVectors() ? VectorUnit::k64Bytes
           : hasWideVectors() ? VectorUnit::k32Bytes
                              : VectorUnit::k16Bytes;
}

}  // namespace

// Sixteen shown pixels of a row: for each, the first of its two source columns past base (times
// four, the lanes of a column) and the two columns' weights (the first's in the low half).
struct alignas(64) EnlargedStretch {
    uint32_t weights[16];
    uint16_t offsets[16];
    int32_t base;   // the first pixel's first source column
    int32_t span;   // the source columns from base that weigh in, at most sixteen
    int32_t count;  // the pixels shown: sixteen but in a row's last stretch
};

#if defined(KE_WIDE_VECTORS)
namespace {

// The picks of kPicks, held in registers through a row.
struct PickRegisters {
    __m512i lanes0, lanes1, lanes2, lanes3;
    __m512i weights0, weights1, weights2, weights3;
    __m512i channels;
};

KE_WIDEST inline __attribute__((always_inline)) PickRegisters loadPicks() {
    return {_mm512_load_si512(kPicks.lanes[0]),   _mm512_load_si512(kPicks.lanes[1]),
            _mm512_load_si512(kPicks.lanes[2]),   _mm512_load_si512(kPicks.lanes[3]),
            _mm512_load_si512(kPicks.weights[0]), _mm512_load_si512(kPicks.weights[1]),
            _mm512_load_si512(kPicks.weights[2]), _mm512_load_si512(kPicks.weights[3]),
            _mm512_load_si512(kPicks.channels)};
}

// Four of a stretch's pixels (those lanePick and weightPick take) between their column pairs, as
// four 32-bit sums each.
KE_WIDEST inline __attribute__((always_inline)) __m512i fourSums(__m512i columns, __m512i nextColumns,
                                                                 __m512i offsets, __m512i weights,
                                                                 __m512i lanePick, __m512i weightPick,
                                                                 __m512i channels) {
    const __m512i at = _mm512_add_epi16(_mm512_permutexvar_epi16(lanePick, offsets), channels);
    const __m512i pair = _mm512_permutex2var_epi16(columns, at, nextColumns);
    const __m512i weight = _mm512_permutexvar_epi32(weightPick, weights);
    return _mm512_srli_epi32(_mm512_madd_epi16(pair, weight), 14);
}

// Sixteen pixels between their column pairs, as 16-bit lanes: pixels 4l and 4l + 1 in quarter l
// of low, 4l + 2 and 4l + 3 in quarter l of high.
KE_WIDEST inline __attribute__((always_inline)) void sixteenBetween(__m512i columns, __m512i nextColumns,
                                                                    const EnlargedStretch& stretch,
                                                                    const PickRegisters& picks, __m512i& low,
                                                                    __m512i& high) {
    const __m512i offsets =
        _mm512_castsi256_si512(_mm256_load_si256(reinterpret_cast<const __m256i*>(stretch.offsets)));
    const __m512i weights = _mm512_load_si512(stretch.weights);
    low = _mm512_packs_epi32(
        fourSums(columns, nextColumns, offsets, weights, picks.lanes0, picks.weights0, picks.channels),
        fourSums(columns, nextColumns, offsets, weights, picks.lanes1, picks.weights1, picks.channels));
    high = _mm512_packs_epi32(
        fourSums(columns, nextColumns, offsets, weights, picks.lanes2, picks.weights2, picks.channels),
        fourSums(columns, nextColumns, offsets, weights, picks.lanes3, picks.weights3, picks.channels));
}

// laidOver's arithmetic on 16-bit lanes, eight pixels at a time.
KE_WIDEST inline __attribute__((always_inline)) __m512i laidOverWidest(__m512i source, __m512i frame) {
    const __m512i full = _mm512_set1_epi16(0xFF);
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(source, 0xFF), 0xFF);
    const __m512i share = _mm512_or_si512(alpha, _mm512_set1_epi64(static_cast<int64_t>(0xFFull << 48)));
    const __m512i rest = _mm512_xor_si512(alpha, full);
    const __m512i blended = _mm512_add_epi16(_mm512_srli_epi16(_mm512_mullo_epi16(source, share), 8),
                                             _mm512_srli_epi16(_mm512_mullo_epi16(frame, rest), 8));
    const __mmask32 clear = _mm512_cmpeq_epi16_mask(alpha, _mm512_setzero_si512());
    const __mmask32 solid = _mm512_cmpeq_epi16_mask(alpha, full);
    return _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(blended, clear, frame), solid, source);
}

// One row of the copy from its vertically blended source columns, stretch by stretch. Blended, a
// stretch whose columns have no alpha at all leaves the frame as it is, and one whose columns are
// all one opaque colour is that colour. The frame's row below (unless there is none), which the
// next row of the copy reads or writes, is asked for ahead: a picture's rows are too short for the
// machine to see that coming.
KE_WIDEST void drawRowWidest(const uint64_t* lanes, const EnlargedStretch* stretches, size_t count,
                             bool blend, uint32_t* line, const uint32_t* lineBelow) {
    constexpr uint64_t kAlphaLanes = 0x8888888888888888ull;
    constexpr uint64_t kSolid = static_cast<uint64_t>(0xFF * kWeightOne) << 48;
    const PickRegisters picks = loadPicks();
    for (size_t k = 0; k < count; ++k, line += 16) {
        const EnlargedStretch& stretch = stretches[k];
        if (lineBelow != nullptr) {
            __builtin_prefetch(lineBelow + 16 * k, 1);
        }
        const __mmask16 shown =
            stretch.count == 16 ? 0xFFFF : static_cast<__mmask16>((1u << stretch.count) - 1);
        const __m512i columns = _mm512_loadu_si512(lanes + stretch.base);
        const __m512i nextColumns = _mm512_loadu_si512(lanes + stretch.base + 8);
        if (blend) {
            const uint64_t used = stretch.span == 16 ? ~0ull : (1ull << (4 * stretch.span)) - 1;
            const uint64_t alphas = used & kAlphaLanes;
            if ((_mm512_mask_test_epi16_mask(static_cast<__mmask32>(alphas), columns, columns) |
                 _mm512_mask_test_epi16_mask(static_cast<__mmask32>(alphas >> 32), nextColumns,
                                             nextColumns)) == 0) {
                continue;
            }
            const uint64_t first = lanes[stretch.base];
            if ((first & (0xFFFFull << 48)) == kSolid) {
                const __m512i same = _mm512_set1_epi64(static_cast<int64_t>(first));
                if ((_mm512_mask_cmpneq_epi16_mask(static_cast<__mmask32>(used), columns, same) |
                     _mm512_mask_cmpneq_epi16_mask(static_cast<__mmask32>(used >> 32), nextColumns, same)) ==
                    0) {
                    uint32_t pixel = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        pixel |= static_cast<uint32_t>(((first >> (2 * shift)) & 0xFFFF) / kWeightOne)
                                 << shift;
                    }
                    _mm512_mask_storeu_epi32(line, shown, _mm512_set1_epi32(static_cast<int>(pixel)));
                    continue;
                }
            }
        }
        __m512i low, high;
        sixteenBetween(columns, nextColumns, stretch, picks, low, high);
        if (blend) {
            const __m512i frame = _mm512_maskz_loadu_epi32(shown, line);
            low = laidOverWidest(low, _mm512_unpacklo_epi8(frame, _mm512_setzero_si512()));
            high = laidOverWidest(high, _mm512_unpackhi_epi8(frame, _mm512_setzero_si512()));
        }
        _mm512_mask_storeu_epi32(line, shown, _mm512_packus_epi16(low, high));
    }
}

}  // namespace
#pragma GCC diagnostic pop
#endif

bool EnlargedCopy::machineHas(VectorUnit unit) {
    switch (unit) {
        case VectorUnit::k16Bytes:
            return true;
        case VectorUnit::k32Bytes:
            return hasWideVectors();
        case VectorUnit::k64Bytes:
            return hasWidestVectors();
    }
    return false;
}

EnlargedCopy::EnlargedCopy() : EnlargedCopy(widestOnThisMachine()) {}

EnlargedCopy::EnlargedCopy(VectorUnit widest) : unit_(std::min(widest, widestOnThisMachine())) {}

EnlargedCopy::~EnlargedCopy() = default;

bool EnlargedCopy::planStretches(int count) {
    stretches_.resize(static_cast<size_t>(count + 15) / 16);
    for (size_t k = 0; k < stretches_.size(); ++k) {
        EnlargedStretch& stretch = stretches_[k];
        const int from = static_cast<int>(k) * 16;
        stretch.count = std::min(16, count - from);
        stretch.base = firsts_[static_cast<size_t>(from)];
        int offset = 0;
        for (int p = 0; p < 16; ++p) {
            // Pixels past the row's end repeat the last one's columns, with no weight.
            uint32_t weight = 0;
            if (p < stretch.count) {
                offset = firsts_[static_cast<size_t>(from + p)] - stretch.base;
                if (offset > 14) {
                    return false;
                }
                weight = static_cast<uint32_t>(columns_[static_cast<size_t>(from + p)].weight);
            }
            stretch.offsets[p] = static_cast<uint16_t>(4 * offset);
            stretch.weights[p] = (weight << 16) | (kWeightOne - weight);
        }
        stretch.span = offset + 2;
    }
    return true;
}

void EnlargedCopy::samples(int sourceCount, int targetCount, int from, int to, bool pad,
                           std::vector<Sample>& into) {
    // The first target pixel's centre in source pixels, rounded the way SDL rounds it, then each
    // next one a step further on.
    const int step =
        static_cast<int>((static_cast<uint32_t>(sourceCount) << 16) / static_cast<uint32_t>(targetCount));
    const int start =
        static_cast<int>((static_cast<int64_t>(step) * (kFixedOne / 2) + 0x8000) >> 16) - kFixedOne / 2;
    // Target pixels before the first source centre repeat the first pixel; those past the last
    // pair repeat the last.
    int before = 0, after = 0;
    for (int i = 0, position = start; i < targetCount; ++i, position += step) {
        if (position < 0) {
            ++before;
        } else if (position >> 16 > sourceCount - 2) {
            ++after;
        }
    }
    into.clear();
    for (int i = from; i < to; ++i) {
        if (i < before) {
            into.push_back({0, pad ? 0 : 1, 0});
        } else if (i > targetCount - 1 - after) {
            into.push_back(pad ? Sample{sourceCount - 1, sourceCount - 1, 0}
                               : Sample{sourceCount - 2, sourceCount - 1, kWeightOne});
        } else {
            const int position = start + i * step;
            into.push_back({position >> 16, (position >> 16) + 1, (position >> 9) & (kWeightOne - 1)});
        }
    }
}

bool EnlargedCopy::draw(const PixelRows& picture, const SDL_Rect& src, const SDL_FRect& rect,
                        const PixelRows& frame, const SDL_Rect& clip, bool blend) {
    const SDL_FRect view{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
    if (!SDL_HasIntersectionF(&rect, &view)) {
        return true;
    }
    if (src.x < 0 || src.y < 0 || src.x + src.w > picture.width || src.y + src.h > picture.height) {
        return false;
    }
    // SDL takes whole pixels of the rectangle, cut towards zero.
    const SDL_Rect to{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                      static_cast<int>(rect.h)};
    if ((to.w == src.w && to.h == src.h) || src.w < 2 || src.h < 2 || src.w > kMaxSource ||
        src.h > kMaxSource || to.w < 1 || to.h < 1 || to.w > kMaxTarget || to.h > kMaxTarget) {
        return false;
    }
    SDL_Rect from = src, target = to, shown{};
    const bool inFrame = to.x >= 0 && to.y >= 0 && to.x + to.w <= frame.width && to.y + to.h <= frame.height;
    if (inFrame) {
        // Inside the frame SDL scales only the part inside the clip, cut from the source at
        // rounded positions.
        const double perX = static_cast<double>(to.w) / src.w, perY = static_cast<double>(to.h) / src.h;
        double left = to.x - clip.x, top = to.y - clip.y;
        double right = left + to.w, bottom = top + to.h;
        double sourceLeft = src.x, sourceTop = src.y;
        double sourceRight = sourceLeft + src.w, sourceBottom = sourceTop + src.h;
        if (left < 0) {
            sourceLeft -= left / perX;
            left = 0;
        }
        if (right > clip.w) {
            sourceRight -= (right - clip.w) / perX;
            right = clip.w;
        }
        if (top < 0) {
            sourceTop -= top / perY;
            top = 0;
        }
        if (bottom > clip.h) {
            sourceBottom -= (bottom - clip.h) / perY;
            bottom = clip.h;
        }
        left += clip.x;
        right += clip.x;
        top += clip.y;
        bottom += clip.y;
        from = meet({rounded(sourceLeft), rounded(sourceTop), rounded(sourceRight - sourceLeft),
                     rounded(sourceBottom - sourceTop)},
                    {0, 0, picture.width, picture.height});
        target = meet({rounded(left), rounded(top), rounded(right - left), rounded(bottom - top)}, clip);
        if (isEmpty(target) || isEmpty(from)) {
            return true;
        }
        if (from.w < 2 || from.h < 2) {
            return false;
        }
        shown = target;
    } else {
        // Past the frame's edge SDL scales the whole of it aside and copies the part inside the clip.
        shown = meet(to, clip);
        if (isEmpty(shown)) {
            return true;
        }
    }

    samples(from.w, target.w, shown.x - target.x, shown.x + shown.w - target.x, false, columns_);
    samples(from.h, target.h, shown.y - target.y, shown.y + shown.h - target.y, true, rows_);
    // Source columns from the first one sampled to the second of the last pair.
    const int firstColumn = columns_.front().first;
    const int columnCount = columns_.back().first + 2 - firstColumn;
    // The widest unit reads and writes sixteen columns at a time.
    lanes_.resize(static_cast<size_t>(columnCount) + 24);
    PixelRows out = frame;
    weights_.resize(columns_.size());
    firsts_.resize(columns_.size());
    __m128i* weightAt = reinterpret_cast<__m128i*>(weights_.data());
    for (size_t x = 0; x < columns_.size(); ++x) {
        const uint32_t weight = static_cast<uint32_t>(columns_[x].weight);
        weightAt[x] = _mm_set1_epi32(static_cast<int>((weight << 16) | (kWeightOne - weight)));
        columns_[x].first -= firstColumn;
        firsts_[x] = columns_[x].first;
    }
    pairs_.resize(static_cast<size_t>(columnCount));
    shapes_.resize(static_cast<size_t>(columnCount));
    const __m128i* pairAt = reinterpret_cast<const __m128i*>(pairs_.data());
#if defined(KE_WIDE_VECTORS)
    if (unit_ == VectorUnit::k64Bytes && planStretches(shown.w)) {
        for (int y = 0; y < shown.h; ++y) {
            const Sample& row = rows_[static_cast<size_t>(y)];
            const int next = from.y + row.second + 1;
            blendRowsWidest(rowOf(picture, from.y + row.first) + from.x + firstColumn,
                            rowOf(picture, from.y + row.second) + from.x + firstColumn,
                            next < from.y + from.h ? rowOf(picture, next) + from.x + firstColumn : nullptr,
                            columnCount, row.weight, lanes_.data());
            drawRowWidest(lanes_.data(), stretches_.data(), stretches_.size(), blend,
                          rowOf(out, shown.y + y) + shown.x,
                          y + 1 < shown.h ? rowOf(out, shown.y + y + 1) + shown.x : nullptr);
        }
        return true;
    }
#endif
    const bool wide = unit_ != VectorUnit::k16Bytes;
    for (int y = 0; y < shown.h; ++y) {
        const Sample& row = rows_[static_cast<size_t>(y)];
        const uint32_t* top = rowOf(picture, from.y + row.first) + from.x + firstColumn;
        const uint32_t* bottom = rowOf(picture, from.y + row.second) + from.x + firstColumn;
        __m128i* pairs = reinterpret_cast<__m128i*>(pairs_.data());
#if defined(KE_WIDE_VECTORS)
        if (wide) {
            pairRowsWide(top, bottom, columnCount, row.weight, lanes_.data(), pairs);
        } else
#endif
        {
            blendRows(top, bottom, columnCount, row.weight, lanes_.data());
            pairUp(lanes_.data(), columnCount - 1, pairs);
        }
        uint32_t* line = rowOf(out, shown.y + y) + shown.x;
        int x = 0;
        const int* firsts = firsts_.data();
        if (!blend) {
#if defined(KE_WIDE_VECTORS)
            if (wide) {
                x = copyWide(pairAt, firsts, weightAt, shown.w, line);
            }
#endif
            for (; x + 2 <= shown.w; x += 2) {
                const __m128i two = _mm_packs_epi32(between(pairAt[columns_[x].first], weightAt[x]),
                                                    between(pairAt[columns_[x + 1].first], weightAt[x + 1]));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(line + x), _mm_packus_epi16(two, two));
            }
        } else {
            for (int k = 0; k + 1 < columnCount; ++k) {
                shapes_[k] = shapeOf(pairs_[k].half[1] >> 32, top + k, bottom + k);
            }
#if defined(KE_WIDE_VECTORS)
            if (wide) {
                x = blendWide(pairAt, firsts, weightAt, shapes_.data(), shown.w, line);
            }
#endif
            const __m128i zero = _mm_setzero_si128();
            for (; x + 2 <= shown.w; x += 2) {
                const int a = columns_[x].first, b = columns_[x + 1].first;
                if ((shapes_[a] | shapes_[b]) == kClear) {
                    continue;
                }
                const __m128i source =
                    _mm_packs_epi32(between(pairAt[a], weightAt[x]), between(pairAt[b], weightAt[x + 1]));
                __m128i* at = reinterpret_cast<__m128i*>(line + x);
                const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(at), zero);
                const __m128i over = laidOver(source, under);
                _mm_storel_epi64(at, _mm_packus_epi16(over, over));
            }
        }
        for (; x < shown.w; ++x) {
            const __m128i one =
                _mm_packs_epi32(between(pairAt[columns_[x].first], weightAt[x]), _mm_setzero_si128());
            const uint32_t pixel = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
            line[x] = blend ? laidOver(pixel, line[x]) : pixel;
        }
    }
    return true;
}

#else
struct EnlargedStretch {};

EnlargedCopy::EnlargedCopy() : unit_(VectorUnit::k16Bytes) {}

EnlargedCopy::EnlargedCopy(VectorUnit) : unit_(VectorUnit::k16Bytes) {}

EnlargedCopy::~EnlargedCopy() = default;

bool EnlargedCopy::machineHas(VectorUnit) {
    return false;
}

bool EnlargedCopy::draw(const PixelRows&, const SDL_Rect&, const SDL_FRect&, const PixelRows&,
                        const SDL_Rect&, bool) {
    return false;
}
#endif

}  // namespace sdl
