#include "platform/desktop/run_deflate.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <emmintrin.h>

namespace desktop {
namespace {

constexpr size_t kWindow = 32768;  // the farthest back a deflate stream may look
constexpr size_t kShortest = 3;    // deflate's shortest and longest repeats
constexpr size_t kLongest = 258;
constexpr uint32_t kEndOfBlock = 256;

// A code as it goes into the stream: its bits, first bit lowest, and how many there are.
struct Code {
    uint32_t bits = 0;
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

struct Tables {
    std::array<Code, 256> literal;
    std::array<Code, kLongest + 1> length;  // the length's code and its extra bits together
    Code end;
    Tables() {
        for (uint32_t b = 0; b < 256; ++b) {
            literal[b] = fixedCode(b);
        }
        end = fixedCode(kEndOfBlock);
        for (size_t n = kShortest; n <= kLongest; ++n) {
            size_t k = kLengthBase.size() - 1;
            while (kLengthBase[k] > n) {
                --k;
            }
            const Code code = fixedCode(257 + static_cast<uint32_t>(k));
            length[n] = {code.bits | static_cast<uint32_t>(n - kLengthBase[k]) << code.length,
                         code.length + kLengthExtra[k]};
        }
    }
};

// The fixed five-bit code of a distance and its extra bits together.
Code distanceCode(size_t distance) {
    size_t k = kDistanceBase.size() - 1;
    while (kDistanceBase[k] > distance) {
        --k;
    }
    return {reversed(static_cast<uint32_t>(k), 5) | static_cast<uint32_t>(distance - kDistanceBase[k]) << 5,
            5 + kDistanceExtra[k]};
}

// How many bytes from at repeat the bytes distance before them, up to most.
size_t repeatLength(const uint8_t* at, size_t distance, size_t most) {
    const uint8_t* from = at - distance;
    size_t n = 0;
    // Sixteen bytes a step first: a flat stretch of sky or panel repeats for the longest length.
    while (n + 16 <= most) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu;
        if (differ != 0) {
            return n + static_cast<size_t>(__builtin_ctz(differ));
        }
        n += 16;
    }
    while (n + 8 <= most) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, at + n, 8);
        std::memcpy(&b, from + n, 8);
        if (a != b) {
            return n + static_cast<size_t>(__builtin_ctzll(a ^ b) / 8);
        }
        n += 8;
    }
    while (n < most && at[n] == from[n]) {
        ++n;
    }
    return n;
}

// Bits into bytes, first bit lowest, staged in a small buffer on their way to out.
class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
    // At most 31 bits at a time.
    void put(Code code) {
        pending_ |= static_cast<uint64_t>(code.bits) << count_;
        count_ += code.length;
        if (count_ >= 32) {
            if (staged_ + 4 > stage_.size()) {
                drain();
            }
            const auto word = static_cast<uint32_t>(pending_);
            for (int i = 0; i < 4; ++i) {
                stage_[staged_++] = static_cast<uint8_t>(word >> (8 * i));
            }
            pending_ >>= 32;
            count_ -= 32;
        }
    }
    // The last bits, the final byte filled up with zeros.
    void finish() {
        drain();
        for (; count_ > 0; count_ -= 8) {
            out_->push_back(static_cast<uint8_t>(pending_));
            pending_ >>= 8;
        }
    }

  private:
    void drain() {
        out_->insert(out_->end(), stage_.begin(), stage_.begin() + static_cast<std::ptrdiff_t>(staged_));
        staged_ = 0;
    }
    std::vector<uint8_t>* out_;
    std::array<uint8_t, 4096> stage_{};
    size_t staged_ = 0;
    uint64_t pending_ = 0;
    int count_ = 0;
};

}  // namespace

void runDeflate(const uint8_t* data, size_t size, size_t pixelBytes, size_t rowBytes,
                std::vector<uint8_t>* out) {
    runDeflatePart(data, 0, size, pixelBytes, rowBytes, true, out);
}

void runDeflatePart(const uint8_t* data, size_t from, size_t to, size_t pixelBytes, size_t rowBytes,
                    bool last, std::vector<uint8_t>* out) {
    static const Tables tables;
    const bool lookLeft = pixelBytes > 0 && pixelBytes <= kWindow;
    const bool lookUp = rowBytes > 0 && rowBytes <= kWindow && rowBytes != pixelBytes;
    const Code left = lookLeft ? distanceCode(pixelBytes) : Code{};
    const Code up = lookUp ? distanceCode(rowBytes) : Code{};

    BitWriter bits(out);
    bits.put({last ? 0b011u : 0b010u, 3});  // one block of fixed codes, the stream's last or not
    size_t i = from;
    while (i < to) {
        const size_t most = std::min(kLongest, to - i);
        size_t best = 0;
        Code distance;
        if (lookUp && i >= rowBytes) {
            best = repeatLength(data + i, rowBytes, most);
            distance = up;
        }
        if (lookLeft && i >= pixelBytes && best < most) {
            const size_t run = repeatLength(data + i, pixelBytes, most);
            if (run > best) {
                best = run;
                distance = left;
            }
        }
        if (best >= kShortest) {
            bits.put(tables.length[best]);
            bits.put(distance);
            i += best;
        } else {
            bits.put(tables.literal[data[i]]);
            ++i;
        }
    }
    bits.put(tables.end);
    if (!last) {
        bits.put({0b000, 3});  // an empty stored block: the part ends on a byte
    }
    bits.finish();
    if (!last) {
        out->insert(out->end(), {0x00, 0x00, 0xff, 0xff});  // its length, none, and the length's complement
    }
}

}  // namespace desktop
