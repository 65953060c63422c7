#include "platform/desktop/run_deflate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>

#include <immintrin.h>
#include <libdeflate.h>

namespace desktop {
namespace {

constexpr size_t kWindow = 32768;  // the farthest back a deflate stream may look
constexpr size_t kShortest = 3;    // deflate's shortest and longest repeats
constexpr size_t kLongest = 258;
constexpr uint32_t kEndOfBlock = 256;
constexpr size_t kPixelBytes = 3;       // a packed pixel: R, G, B
constexpr uint32_t kColour = 0xffffff;  // the bits of an XRGB pixel that are packed

// A code as it goes into the stream: its bits, first bit lowest, and how many there are.
struct Code {
    uint64_t bits = 0;
    int length = 0;
};

uint32_t reversed(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) {
        out = (out << 1) | ((code >> i) & 1u);
    }
    return out;
}

// Deflate's fixed codes for literals, the end of the block and repeat lengths.
Code fixedCode(uint32_t symbol) {
    if (symbol < 144) {
        return {reversed(0x30 + symbol, 8), 8};
    }
    if (symbol < 256) {
        return {reversed(0x190 + symbol - 144, 9), 9};
    }
    if (symbol < 280) {
        return {reversed(symbol - 256, 7), 7};
    }
    return {reversed(0xc0 + symbol - 280, 8), 8};
}

constexpr std::array<uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                               15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                               67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// A repeat of each length at one distance: the length's code, its extra bits and the distance's
// code and extra bits together, at most 31 bits.
using RepeatCodes = std::array<Code, kLongest + 1>;

RepeatCodes repeatCodes(size_t distance) {
    size_t d = kDistanceBase.size() - 1;
    while (kDistanceBase[d] > distance) {
        --d;
    }
    const Code far{reversed(static_cast<uint32_t>(d), 5) | static_cast<uint32_t>(distance - kDistanceBase[d])
                                                               << 5,
                   5 + kDistanceExtra[d]};
    RepeatCodes codes{};
    for (size_t n = kShortest; n <= kLongest; ++n) {
        size_t k = kLengthBase.size() - 1;
        while (kLengthBase[k] > n) {
            --k;
        }
        const Code code = fixedCode(257 + static_cast<uint32_t>(k));
        const int length = code.length + kLengthExtra[k];
        codes[n] = {code.bits | static_cast<uint32_t>(n - kLengthBase[k]) << code.length | far.bits << length,
                    length + far.length};
    }
    return codes;
}

struct Literals {
    std::array<Code, 256> code;
    Code end = fixedCode(kEndOfBlock);
    Literals() {
        for (uint32_t b = 0; b < 256; ++b) {
            code[b] = fixedCode(b);
        }
    }
    // A pixel's three bytes, R first, as one code of at most 27 bits.
    Code ofPixel(uint32_t xrgb) const {
        const Code r = code[(xrgb >> 16) & 0xff];
        const Code g = code[(xrgb >> 8) & 0xff];
        const Code b = code[xrgb & 0xff];
        return {r.bits | g.bits << r.length | b.bits << (r.length + g.length),
                r.length + g.length + b.length};
    }
};

// Bits into bytes, first bit lowest, staged in a small buffer on their way to out. The stage
// lies outside the writer, so that the writer's own state stays in registers while bytes are
// stored.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
    // At most 56 bits at a time (two pixels of literals). No branch on how full the bits are:
    // eight bytes are stored each time and the whole bytes among them kept.
    void put(Code code) {
        pending_ |= code.bits << count_;
        count_ += code.length;                        // at most 7 + 56
        std::memcpy(stage_ + staged_, &pending_, 8);  // little-endian: first bits first
        const int bytes = count_ >> 3;
        staged_ += static_cast<size_t>(bytes);
        pending_ >>= 8 * bytes;
        count_ &= 7;
        if (staged_ > kStage - 8) {
            drain();
        }
    }
    // The last bits, the final byte filled up with zeros.
    void finish() {
        drain();
        if (count_ > 0) {
            out_->push_back(static_cast<uint8_t>(pending_));
        }
    }

  private:
    static constexpr size_t kStage = 16384;
    void drain() {
        out_->insert(out_->end(), stage_, stage_ + staged_);
        staged_ = 0;
    }
    std::vector<uint8_t>* out_;
    uint8_t* stage_ = stageOfThisThread();
    size_t staged_ = 0;
    uint64_t pending_ = 0;
    int count_ = 0;
    static uint8_t* stageOfThisThread() {
        thread_local std::array<uint8_t, kStage> stage;
        return stage.data();
    }
};

uint32_t pixelAt(const uint8_t* row, size_t x) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + 4 * x, 4);
    return pixel;
}

bool sameColour(uint32_t a, uint32_t b) {
    return ((a ^ b) & kColour) == 0;
}

// A row as the stream holds it: filter type 0 (none), then the pixels as R, G, B. (SDL's XRGB8888
// is one 32-bit word per pixel, blue in its lowest byte.) Each writes whole steps from x on into
// to, up to 16 bytes past the last pixel it packs, and returns where it stopped. Only for the
// checksum: the deflate itself reads the pixels where they are.
size_t packOneByOne(const uint8_t* xrgb, size_t x, size_t width, uint8_t* to) {
    for (; x < width; ++x) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, xrgb + 4 * x, 4);
        to[3 * x] = static_cast<uint8_t>(pixel >> 16);
        to[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
        to[3 * x + 2] = static_cast<uint8_t>(pixel);
    }
    return x;
}

__attribute__((target("ssse3"))) size_t packFour(const uint8_t* xrgb, size_t width, uint8_t* to) {
    const __m128i rgb = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xrgb + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * x), _mm_shuffle_epi8(pixels, rgb));
    }
    return x;
}

size_t packNone(const uint8_t*, size_t, uint8_t*) {
    return 0;
}

void packRow(const uint8_t* xrgb, size_t width, uint8_t* to) {
    static const auto steps = __builtin_cpu_supports("ssse3") ? packFour : packNone;
    *to++ = 0;
    packOneByOne(xrgb, steps(xrgb, width, to), width, to);
}

size_t unpackOneByOne(const uint8_t* rgb, size_t x, size_t width, uint32_t* xrgb) {
    for (; x < width; ++x) {
        xrgb[x] = uint32_t{rgb[3 * x]} << 16 | uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2];
    }
    return x;
}

// Reads no byte past the row's last pixel.
__attribute__((target("ssse3"))) size_t unpackFour(const uint8_t* rgb, size_t width, uint32_t* xrgb) {
    const __m128i pixels = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    size_t x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xrgb + x), _mm_shuffle_epi8(bytes, pixels));
    }
    return x;
}

size_t unpackNone(const uint8_t*, size_t, uint32_t*) {
    return 0;
}

// zlib's checksum of the rows, packed a few at a time into a small buffer while each row is still
// in the cache from being looked at.
class RowsChecksum {
  public:
    explicit RowsChecksum(size_t rowBytes)
        : rowBytes_(rowBytes), rowsAtOnce_(std::max<size_t>(1, kChunk / rowBytes)) {
        rows().resize(rowsAtOnce_ * rowBytes_ + kSlack);
    }
    void add(const uint8_t* xrgb, size_t width) {
        packRow(xrgb, width, rows().data() + held_ * rowBytes_);
        if (++held_ == rowsAtOnce_) {
            take();
        }
    }
    uint32_t sum() {
        take();
        return adler_;
    }

  private:
    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kSlack = 16;
    static std::vector<uint8_t>& rows() {
        thread_local std::vector<uint8_t> held;
        return held;
    }
    void take() {
        adler_ = static_cast<uint32_t>(libdeflate_adler32(adler_, rows().data(), held_ * rowBytes_));
        held_ = 0;
    }
    size_t rowBytes_;
    size_t rowsAtOnce_;
    size_t held_ = 0;
    uint32_t adler_ = 1;
};

// The repeat marks of one row, a bit a pixel, lowest first: up (the pixel above has its colour)
// and left (the pixel before it has). The first pixel of a row is never a left repeat: the bytes
// before it are the row's filter byte and the end of the row above.
void markOneByOne(const uint8_t* row, const uint8_t* above, size_t from, size_t to, uint64_t* up,
                  uint64_t* left) {
    for (size_t x = from; x < to; ++x) {
        const uint32_t pixel = pixelAt(row, x);
        if (above && sameColour(pixel, pixelAt(above, x))) {
            up[x / 64] |= uint64_t{1} << (x % 64);
        }
        if (x > 0 && sameColour(pixel, pixelAt(row, x - 1))) {
            left[x / 64] |= uint64_t{1} << (x % 64);
        }
    }
}

// Each marks whole steps of pixels from its step on and returns where it stopped.
size_t markFour(const uint8_t* row, const uint8_t* above, size_t width, uint64_t* up, uint64_t* left) {
    const __m128i colour = _mm_set1_epi32(static_cast<int>(kColour));
    const __m128i zero = _mm_setzero_si128();
    const auto same = [&](__m128i a, __m128i b) {
        const __m128i differ = _mm_and_si128(_mm_xor_si128(a, b), colour);
        return static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(differ, zero))));
    };
    size_t x = 4;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x - 4));
        left[x / 64] |= same(pixels, before) << (x % 64);
        if (above) {
            const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + 4 * x));
            up[x / 64] |= same(pixels, over) << (x % 64);
        }
    }
    return x;
}

__attribute__((target("avx2"), always_inline)) inline uint64_t sameEight(__m256i a, __m256i b) {
    const __m256i differ =
        _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi32(static_cast<int>(kColour)));
    return static_cast<uint64_t>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(differ, _mm256_setzero_si256()))));
}

__attribute__((target("avx2"))) size_t markEight(const uint8_t* row, const uint8_t* above, size_t width,
                                                 uint64_t* up, uint64_t* left) {
    size_t x = 8;
    for (; x + 8 <= width; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * x));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * x - 4));
        left[x / 64] |= sameEight(pixels, before) << (x % 64);
        if (above) {
            const __m256i over = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + 4 * x));
            up[x / 64] |= sameEight(pixels, over) << (x % 64);
        }
    }
    return x;
}

__attribute__((target("avx512f"))) size_t markSixteen(const uint8_t* row, const uint8_t* above, size_t width,
                                                      uint64_t* up, uint64_t* left) {
    const __m512i colour = _mm512_set1_epi32(static_cast<int>(kColour));
    size_t x = 16;
    for (; x + 16 <= width; x += 16) {
        const __m512i pixels = _mm512_loadu_si512(row + 4 * x);
        const __m512i before = _mm512_loadu_si512(row + 4 * x - 4);
        left[x / 64] |=
            static_cast<uint64_t>(_mm512_testn_epi32_mask(_mm512_xor_si512(pixels, before), colour))
            << (x % 64);
        if (above) {
            const __m512i over = _mm512_loadu_si512(above + 4 * x);
            up[x / 64] |=
                static_cast<uint64_t>(_mm512_testn_epi32_mask(_mm512_xor_si512(pixels, over), colour))
                << (x % 64);
        }
    }
    return x;
}

using MarkSteps = size_t (*)(const uint8_t*, const uint8_t*, size_t, uint64_t*, uint64_t*);

struct Marking {
    size_t pixels;
    MarkSteps steps;
    bool onThisMachine;
};

// The widest step first.
const std::array<Marking, 3>& markings() {
    static const std::array<Marking, 3> all{{{16, markSixteen, __builtin_cpu_supports("avx512f") != 0},
                                             {8, markEight, __builtin_cpu_supports("avx2") != 0},
                                             {4, markFour, true}}};
    return all;
}

const Marking* widestMarking(size_t most) {
    for (const Marking& marking : markings()) {
        if (marking.pixels <= most && marking.onThisMachine) {
            return &marking;
        }
    }
    return &markings().back();
}

std::atomic<const Marking*> marking{nullptr};

void markRepeats(const uint8_t* row, const uint8_t* above, size_t width, size_t words, uint64_t* up,
                 uint64_t* left) {
    const Marking* use = marking.load(std::memory_order_relaxed);
    if (!use) {
        use = widestMarking(16);
        marking.store(use, std::memory_order_relaxed);
    }
    std::fill(up, up + words, 0);
    std::fill(left, left + words, 0);
    const size_t stepsTo = use->steps(row, above, width, up, left);
    markOneByOne(row, above, 0, std::min(use->pixels, width), up, left);
    markOneByOne(row, above, std::max(use->pixels, stepsTo), width, up, left);
}

bool marked(const uint64_t* mask, size_t x) {
    return (mask[x / 64] >> (x % 64)) & 1u;
}

// The first pixel from x on that is not marked (words * 64 when every one is).
size_t endOfMarks(const uint64_t* mask, size_t x, size_t words) {
    size_t i = x / 64;
    const uint64_t rest = ~mask[i] >> (x % 64);
    if (rest != 0) {
        return x + static_cast<size_t>(__builtin_ctzll(rest));
    }
    for (++i; i < words; ++i) {
        if (~mask[i] != 0) {
            return i * 64 + static_cast<size_t>(__builtin_ctzll(~mask[i]));
        }
    }
    return words * 64;
}

// The first pixel from x on that is marked in either mask (words * 64 when none is).
size_t nextMark(const uint64_t* a, const uint64_t* b, size_t x, size_t words) {
    size_t i = x / 64;
    const uint64_t rest = (a[i] | b[i]) >> (x % 64);
    if (rest != 0) {
        return x + static_cast<size_t>(__builtin_ctzll(rest));
    }
    for (++i; i < words; ++i) {
        if ((a[i] | b[i]) != 0) {
            return i * 64 + static_cast<size_t>(__builtin_ctzll(a[i] | b[i]));
        }
    }
    return words * 64;
}

// A repeat of bytes bytes (at least the shortest), cut into pieces deflate can say.
void putRepeat(BitWriter& bits, const RepeatCodes& codes, size_t bytes) {
    while (bytes > kLongest) {
        // Never leave a piece shorter than the shortest repeat.
        const size_t piece = bytes - kLongest >= kShortest ? kLongest : bytes - kShortest;
        bits.put(codes[piece]);
        bytes -= piece;
    }
    bits.put(codes[bytes]);
}

}  // namespace

void unpackRow(const uint8_t* rgb, size_t width, uint32_t* xrgb) {
    static const auto steps = __builtin_cpu_supports("ssse3") ? unpackFour : unpackNone;
    unpackOneByOne(rgb, steps(rgb, width, xrgb), width, xrgb);
}

size_t useDeflateSteps(size_t pixels) {
    const Marking* use = widestMarking(pixels);
    marking.store(use, std::memory_order_relaxed);
    return use->pixels;
}

uint32_t joinedAdler32(uint32_t first, uint32_t second, size_t secondBytes) {
    // The second part's sums, had they started from the first's rather than from 1: each of its
    // bytes adds the first part's bytes once more to the second sum.
    constexpr uint64_t kModulo = 65521;
    const uint64_t low = ((first & 0xffff) + (second & 0xffff) + kModulo - 1) % kModulo;
    const uint64_t high =
        ((first >> 16) + (second >> 16) + (secondBytes % kModulo) * ((first & 0xffff) + kModulo - 1)) %
        kModulo;
    return static_cast<uint32_t>(high << 16 | low);
}

void runDeflateRows(const uint8_t* xrgb, size_t width, size_t pitch, size_t fromRow, size_t toRow, bool last,
                    std::vector<uint8_t>* out, uint32_t* adler) {
    static const Literals literals;
    static const RepeatCodes leftCodes = repeatCodes(kPixelBytes);
    const size_t rowBytes = width * kPixelBytes + 1;
    const bool lookUp = rowBytes <= kWindow;
    const RepeatCodes upCodes = lookUp ? repeatCodes(rowBytes) : RepeatCodes{};
    const size_t words = (width + 63) / 64;
    thread_local std::vector<uint64_t> marks;
    marks.resize(std::max<size_t>(1, 2 * words));
    uint64_t* up = marks.data();
    uint64_t* left = up + words;

    BitWriter bits(out);
    bits.put({last ? 0b011u : 0b010u, 3});  // one block of fixed codes, the stream's last or not
    // The repeat being measured (up or left, null when none) and its bytes so far: a repeat runs
    // on across pixels and rows and is cut into pieces only when it ends.
    const RepeatCodes* repeating = nullptr;
    size_t repeated = 0;
    const auto endRepeat = [&] {
        if (repeating) {
            putRepeat(bits, *repeating, repeated);
            repeating = nullptr;
        }
    };
    std::optional<RowsChecksum> checksum;
    if (adler) {
        checksum.emplace(rowBytes);
    }
    for (size_t y = fromRow; y < toRow; ++y) {
        const uint8_t* row = xrgb + y * pitch;
        const bool above = lookUp && y > 0;
        markRepeats(row, above ? row - pitch : nullptr, width, words, up, left);
        if (checksum) {
            checksum->add(row, width);
        }
        // Every row's filter byte repeats the one above: it carries a repeat of the row above on
        // into this row, or starts one when this row's first pixel repeats too.
        if (above && (repeating == &upCodes || (width > 0 && marked(up, 0)))) {
            if (repeating != &upCodes) {
                endRepeat();
                repeating = &upCodes;
                repeated = 0;
            }
            repeated += 1;
        } else {
            endRepeat();
            bits.put(literals.code[0]);
        }
        size_t x = 0;
        while (x < width) {
            if (repeating) {
                const uint64_t* mask = repeating == &upCodes ? up : left;
                if (marked(mask, x)) {
                    const size_t end = std::min(endOfMarks(mask, x, words), width);
                    repeated += kPixelBytes * (end - x);
                    x = end;
                    continue;
                }
                endRepeat();
            }
            const size_t upEnd = marked(up, x) ? std::min(endOfMarks(up, x, words), width) : x;
            const size_t leftEnd = marked(left, x) ? std::min(endOfMarks(left, x, words), width) : x;
            if (upEnd == x && leftEnd == x) {
                const size_t end = std::min(nextMark(up, left, x, words), width);
                for (; x + 2 <= end; x += 2) {
                    const Code first = literals.ofPixel(pixelAt(row, x));
                    const Code second = literals.ofPixel(pixelAt(row, x + 1));
                    bits.put({first.bits | second.bits << first.length, first.length + second.length});
                }
                if (x < end) {
                    bits.put(literals.ofPixel(pixelAt(row, x)));
                    ++x;
                }
                continue;
            }
            // The longer of the two, the row above when they are as long: it may run on into
            // the next row.
            repeating = upEnd >= leftEnd ? &upCodes : &leftCodes;
            const size_t end = std::max(upEnd, leftEnd);
            repeated = kPixelBytes * (end - x);
            x = end;
        }
    }
    endRepeat();
    bits.put(literals.end);
    if (!last) {
        bits.put({0b000, 3});  // an empty stored block: the part ends on a byte
    }
    bits.finish();
    if (!last) {
        out->insert(out->end(), {0x00, 0x00, 0xff, 0xff});  // its length, none, and the length's complement
    }
    if (checksum) {
        *adler = checksum->sum();
    }
}

}  // namespace desktop
