// The pack's own PNG reader against the picture library: the same surface, byte for byte, for
// every PNG the game ships and for each kind of PNG it takes; a clear word for damage, and no
// picture made from a header's word alone.
#ifdef KE_HAVE_PNG_DECODER
#include "platform/sdl/png_decoder.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/files.h"

namespace sdl {
namespace {

// SDL_RWFromConstMem reads the bytes in place and copies nothing, so the string must live until
// this returns. The closing 1 hands the stream to the library, which closes it even when decoding
// fails. The result is null for a picture the library refuses; otherwise the caller frees it.
SDL_Surface* libraryReads(const std::string& bytes) {
    return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

// Everything the game can see of a surface: format, size, pitch, palette, colour key, blending
// and every byte of every row, the padding at a row's end included.
void expectSameSurface(SDL_Surface* library, SDL_Surface* ours, const std::string& name) {
    // A failed ASSERT in this helper leaves only the helper: the calling test goes on and still
    // frees both surfaces. The ones on size and pitch also guard the row comparison below, which
    // would otherwise read past the smaller surface.
    ASSERT_NE(library, nullptr) << name << ": " << IMG_GetError();
    ASSERT_NE(ours, nullptr) << name;
    EXPECT_EQ(SDL_GetPixelFormatName(ours->format->format), SDL_GetPixelFormatName(library->format->format))
        << name;
    ASSERT_EQ(ours->w, library->w) << name;
    ASSERT_EQ(ours->h, library->h) << name;
    ASSERT_EQ(ours->pitch, library->pitch) << name;
    EXPECT_EQ(ours->flags, library->flags) << name;
    EXPECT_TRUE(SDL_RectEquals(&ours->clip_rect, &library->clip_rect)) << name;
    ASSERT_EQ(ours->format->palette == nullptr, library->format->palette == nullptr) << name;
    // All 256 slots are compared, not just the first ncolors, so the entries a short palette
    // leaves unused must agree as well.
    if (const SDL_Palette* palette = library->format->palette) {
        EXPECT_EQ(ours->format->palette->ncolors, palette->ncolors) << name;
        EXPECT_EQ(std::memcmp(ours->format->palette->colors, palette->colors, 256 * sizeof(SDL_Color)), 0)
            << name;
    }
    // SDL_GetColorKey leaves the key alone when the surface has none, so both start at 0 and two
    // surfaces without a key compare equal.
    Uint32 libraryKey = 0, ourKey = 0;
    EXPECT_EQ(SDL_GetColorKey(ours, &ourKey), SDL_GetColorKey(library, &libraryKey)) << name;
    EXPECT_EQ(ourKey, libraryKey) << name;
    SDL_BlendMode libraryBlend{}, ourBlend{};
    SDL_GetSurfaceBlendMode(library, &libraryBlend);
    SDL_GetSurfaceBlendMode(ours, &ourBlend);
    EXPECT_EQ(ourBlend, libraryBlend) << name;
    int differingRows = 0;
    for (int y = 0; y < library->h; ++y) {
        const auto* a = static_cast<const unsigned char*>(library->pixels) + y * library->pitch;
        const auto* b = static_cast<const unsigned char*>(ours->pixels) + y * ours->pitch;
        // The counter moves only when a row differs, since the && stops short otherwise. Three
        // rows at most are named: with ten differing rows there are three messages, then the total
        // of 10 from the check after the loop.
        if (std::memcmp(a, b, static_cast<size_t>(library->pitch)) != 0 && ++differingRows <= 3) {
            ADD_FAILURE() << name << ": row " << y << " differs";
        }
    }
    EXPECT_EQ(differingRows, 0) << name;
}

class PngDecoderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
    static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_F(PngDecoderTest, EveryPictureOfThePackReadsAsThePictureLibraryReadsIt) {
    int pictures = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(KE_SOURCE_DIR) + "/res")) {
        // The extension is compared with its case, so a file ending in .PNG would be passed over.
        if (entry.path().extension() != ".png") {
            continue;
        }
        // Counted so that an empty or misplaced res/ fails the test at the end instead of passing
        // with nothing compared.
        ++pictures;
        std::string bytes;
        ASSERT_EQ(ke::readWholeFile(entry.path(), bytes), 0) << entry.path();
        PngDecoded ours = decodePng(bytes);
        EXPECT_EQ(ours.verdict, PngVerdict::kDecoded) << entry.path() << ": " << ours.fault;
        SDL_Surface* library = libraryReads(bytes);
        expectSameSurface(library, ours.surface, entry.path());
        SDL_FreeSurface(library);
        SDL_FreeSurface(ours.surface);
    }
    EXPECT_GT(pictures, 0) << "no PNG found under res/";
}

// A PNG made here: rows of samples, each row filtered by the filter its number picks.
struct Made {
    uint32_t width = 0;
    uint32_t height = 0;
    // Bits per sample, not per pixel.
    int depth = 8;
    // PNG's own numbering: 0 grey, 2 rgb, 3 palette, 4 grey with alpha, 6 rgba.
    int colourType = 6;
    int interlace = 0;
    std::vector<std::string> before = {};  // whole chunks put ahead of the image data
    int palette = 0;                       // PLTE entries
    // Used in turn, row y taking entry y % size, so the default puts all five PNG filters to work
    // once there are five rows. It must not be empty.
    std::vector<int> filters = {0, 1, 2, 3, 4};
    int idatParts = 1;
    // Set apart from height, it makes a file whose header promises more or fewer rows than the
    // stream holds.
    uint32_t rowsCompressed = 0;  // 0: as many as the header says
};

// PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0D.
void putWord(std::string& out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((word >> shift) & 0xFF));
    }
}

// Length, type, content, checksum: 12 bytes around the content. The length counts the content
// alone, while the checksum covers type and content, hence the start 4 bytes in, past the length.
// The type must be four characters for that count to hold.
std::string chunk(const std::string& type, const std::string& content) {
    std::string out;
    putWord(out, static_cast<uint32_t>(content.size()));
    out += type + content;
    putWord(out, static_cast<uint32_t>(libdeflate_crc32(0, out.data() + 4, content.size() + 4)));
    return out;
}

int samplesOf(int colourType) {
    return colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
}

// PNG's Paeth predictor: of left, above and upper left, the one nearest to a + b - c, ties going
// to a, then b. For a = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is taken. Another
// order of ties would give other bytes than a decoder undoes.
int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

std::string makePng(const Made& m) {
    // How far back the filters look for the "left" byte: one whole pixel, but never less than a
    // byte. At 4 bits a pixel the division gives 0, which becomes 1; 16-bit rgba gives 8.
    const size_t pixel = std::max<size_t>(1, static_cast<size_t>(samplesOf(m.colourType) * m.depth / 8));
    // Rounded up to whole bytes, as a row of small samples may end inside one: 3 pixels of 4 bits
    // are 12 bits, so 2 bytes.
    const size_t rowBytes = (size_t{m.width} * samplesOf(m.colourType) * m.depth + 7) / 8;
    const uint32_t rows = m.rowsCompressed ? m.rowsCompressed : m.height;
    std::vector<unsigned char> plain(rowBytes * rows);
    for (size_t i = 0; i < plain.size(); ++i) {
        // Smooth runs with a jolt now and then, so that every filter has work to do.
        plain[i] = static_cast<unsigned char>((i * 7 / 3) ^ (i % 97 == 0 ? 0x5A : 0));
        // Keeps each index inside the palette: with 17 entries the bytes run from 0 to 16. An rgb
        // picture with a suggested palette keeps its samples as they are, for they are not
        // indices.
        if (m.palette > 0 && m.colourType == 3) {
            plain[i] = static_cast<unsigned char>(plain[i] % m.palette);
        }
    }
    std::string filtered;
    for (uint32_t y = 0; y < rows; ++y) {
        const int filter = m.filters[y % m.filters.size()];
        filtered.push_back(static_cast<char>(filter));
        for (size_t x = 0; x < rowBytes; ++x) {
            // Neighbours come from the unfiltered rows, which is what a decoder has rebuilt by the
            // time it needs them. Those beyond the left or top edge count as 0.
            const int v = plain[y * rowBytes + x];
            const int a = x >= pixel ? plain[y * rowBytes + x - pixel] : 0;
            const int b = y > 0 ? plain[(y - 1) * rowBytes + x] : 0;
            const int c = x >= pixel && y > 0 ? plain[(y - 1) * rowBytes + x - pixel] : 0;
            // A number outside 1 to 4 predicts 0, so a row marked with filter 7 holds plain bytes
            // and only its filter byte is wrong.
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paeth(a, b, c)
                                                : 0;
            // The difference is kept modulo 256: 5 predicted as 250 is stored as 11, and 250 + 11
            // comes back to 5.
            filtered.push_back(static_cast<char>(v - predicted));
        }
    }
    libdeflate_compressor* packer = libdeflate_alloc_compressor(6);
    // Room for the worst case first, then cut to the length really written, so that no filler ends
    // up in the IDAT chunks.
    std::string packed(libdeflate_zlib_compress_bound(packer, filtered.size()), '\0');
    packed.resize(
        libdeflate_zlib_compress(packer, filtered.data(), filtered.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(packer);

    std::string header;
    putWord(header, m.width);
    putWord(header, m.height);
    // After width and height come five single bytes, the two zeros being PNG's only compression
    // and filter methods; 13 bytes in all.
    header +=
        {static_cast<char>(m.depth), static_cast<char>(m.colourType), 0, 0, static_cast<char>(m.interlace)};
    std::string png = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header);
    for (const std::string& c : m.before) {
        png += c;
    }
    // Written for any colour type when entries are asked for, and left out of a palette picture
    // when none are, which is how the "no palette" case is made.
    if (m.palette > 0) {
        std::string entries;
        for (int i = 0; i < m.palette; ++i) {
            entries += {static_cast<char>(i * 13), static_cast<char>(255 - i), static_cast<char>(i * 5 + 1)};
        }
        png += chunk("PLTE", entries);
    }
    // One more than the even share, so that the pieces never outnumber idatParts: 100 bytes in
    // three parts go as 34, 34 and 32. A very short stream may give fewer chunks than asked.
    const size_t part = packed.size() / static_cast<size_t>(m.idatParts) + 1;
    for (size_t at = 0; at < packed.size(); at += part) {
        png += chunk("IDAT", packed.substr(at, part));
    }
    return png + chunk("IEND", "");
}

TEST_F(PngDecoderTest, EachKindItTakesReadsAsThePictureLibraryReadsIt) {
    // The lengths are given because the contents hold zero bytes, at which a plain C string would
    // end.
    const std::string gamma = chunk("gAMA", std::string("\0\0\xB1\x8F", 4));
    const std::string srgb = chunk("sRGB", std::string(1, '\0'));
    const std::string text = chunk("tEXt", std::string("Title\0sight", 11));
    // Colour space, scale and precision said, an empty profile, a private chunk and one whose
    // checksum is wrong: the picture library reads past them all and changes no pixel for them.
    std::string chromaticities;
    for (const uint32_t value : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
        putWord(chromaticities, value);
    }
    // In the last entry, offset 4 + 4 + 13 = 21 lies past the length, the type and the 13 bytes of
    // content: the first byte of the checksum.
    const std::string said[] = {
        chunk("cHRM", chromaticities),
        chunk("sBIT", "\x08\x08\x08\x08"),
        chunk("pHYs", std::string("\0\0\x0B\x13\0\0\x0B\x13\x01", 9)),
        chunk("iCCP", std::string("none\0\0\x78\x9C\x03\0\0\0\0\x01", 14)),
        chunk("prVt", "ours"),
        chunk("tEXt", std::string("Author\0nobody", 13)).replace(4 + 4 + 13, 1, "\x55")};
    // The padding named here is the surface's, whose rows SDL rounds up to 4 bytes: 5 rgb pixels
    // take 15 bytes and get one more, 6 take 18 and get two. The single pixel uses Paeth with no
    // neighbour at all.
    const struct {
        const char* name;
        Made made;
    } cases[] = {
        {"rgba", {.width = 37, .height = 23, .colourType = 6}},
        {"rgba in three IDAT chunks", {.width = 64, .height = 40, .colourType = 6, .idatParts = 3}},
        {"rgba one pixel", {.width = 1, .height = 1, .colourType = 6, .filters = {4}}},
        {"rgba with gamma, sRGB and text",
         {.width = 9, .height = 9, .colourType = 6, .before = {gamma, srgb, text}}},
        {"rgba with colour space, a profile and odd chunks",
         {.width = 9, .height = 9, .colourType = 6, .before = {std::begin(said), std::end(said)}}},
        {"rgb, rows padded by one byte", {.width = 5, .height = 11, .colourType = 2}},
        {"rgb, rows padded by two bytes", {.width = 6, .height = 11, .colourType = 2}},
        {"palette of 17", {.width = 32, .height = 12, .colourType = 3, .palette = 17}},
        {"palette of 17, rows padded", {.width = 30, .height = 12, .colourType = 3, .palette = 17}},
        {"palette of 256", {.width = 3, .height = 7, .colourType = 3, .palette = 256}},
        {"rgb with a suggested palette", {.width = 6, .height = 6, .colourType = 2, .palette = 4}},
        {"grey", {.width = 13, .height = 8, .colourType = 0}},
        {"grey with alpha", {.width = 13, .height = 8, .colourType = 4}},
    };
    for (const auto& c : cases) {
        const std::string png = makePng(c.made);
        PngDecoded ours = decodePng(png);
        EXPECT_EQ(ours.verdict, PngVerdict::kDecoded) << c.name << ": " << ours.fault;
        SDL_Surface* library = libraryReads(png);
        expectSameSurface(library, ours.surface, c.name);
        SDL_FreeSurface(library);
        SDL_FreeSurface(ours.surface);
    }
}

// Only the verdict and the absence of a surface are checked. The interlaced case merely sets the
// header's byte, its rows still laid out straight through, so it would not serve for comparing
// pixels.
TEST_F(PngDecoderTest, OtherKindsAreLeftToThePictureLibrary) {
    const struct {
        const char* name;
        Made made;
    } cases[] = {
        {"16 bits a sample", {.width = 4, .height = 4, .depth = 16, .colourType = 6}},
        {"interlaced", {.width = 4, .height = 4, .colourType = 6, .interlace = 1, .filters = {0}}},
        {"a transparent colour",
         {.width = 4, .height = 4, .colourType = 2, .before = {chunk("tRNS", std::string(6, '\0'))}}},
        {"4 bits a pixel", {.width = 4, .height = 4, .depth = 4, .colourType = 3, .palette = 4}},
    };
    for (const auto& c : cases) {
        const std::string png = makePng(c.made);
        PngDecoded ours = decodePng(png);
        EXPECT_EQ(ours.verdict, PngVerdict::kNotMine) << c.name << ": " << ours.fault;
        EXPECT_EQ(ours.surface, nullptr) << c.name;
    }
    EXPECT_EQ(decodePng("not a picture").verdict, PngVerdict::kNotMine);
}

TEST_F(PngDecoderTest, DamageIsNamedAndThePictureLibraryAgrees) {
    const std::string whole = makePng({.width = 20, .height = 10, .colourType = 6});
    const size_t idat = whole.find("IDAT");
    // Only the low two bytes of the length are read, which is enough here: the rows come to 10 x
    // 81 = 810 bytes before packing.
    const uint32_t idatLength = (uint32_t{static_cast<unsigned char>(whole[idat - 2])} << 8) |
                                static_cast<unsigned char>(whole[idat - 1]);
    auto flipped = [&](size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    // The image data damaged and its checksum made right again: a fault of the stream, not the file.
    auto restream = [&](size_t at) {
        // The offset counts from the start of the file. One flipped bit leaves the length as it
        // was, so the rebuilt chunk covers exactly the old one, from its length field at idat - 4
        // to its checksum.
        std::string bytes = flipped(at);
        const std::string fixed = chunk("IDAT", bytes.substr(idat + 4, idatLength));
        return bytes.replace(idat - 4, fixed.size(), fixed);
    };
    // The stream's own check (its last four bytes) wrong, the chunk's checksum right.
    const std::string wrongCheck = restream(idat + 4 + idatLength - 1);
    // Byte 20 is the top byte of the height, after 8 of signature, 8 of length and type and 4 of
    // width, so the checksum has to be judged before the size is believed. The broken stream has
    // its second byte changed by 16, and zlib's first two bytes must form a multiple of 31.
    const struct {
        const char* name;
        std::string bytes;
        PngVerdict verdict;
        const char* says;
    } cases[] = {
        {"a bit flipped in the image data", flipped(idat + 20), PngVerdict::kDamaged, "IDAT: CRC error"},
        {"a bit flipped in the header", flipped(20), PngVerdict::kDamaged, "IHDR: CRC error"},
        {"cut inside the image data", whole.substr(0, idat + 30), PngVerdict::kDamaged,
         "the file ends inside its IDAT chunk"},
        {"cut before the image data", whole.substr(0, idat - 4), PngVerdict::kDamaged,
         "the file ends before the image data"},
        {"a broken stream", restream(idat + 4 + 1), PngVerdict::kDamaged, "IDAT: damaged compressed data"},
        {"a wrong check of the stream", wrongCheck, PngVerdict::kDamaged, "IDAT: damaged compressed data"},
        {"taller than its data", makePng({.width = 20, .height = 10, .rowsCompressed = 9}),
         PngVerdict::kDamaged, "IDAT: not enough image data"},
        {"an unknown filter", makePng({.width = 20, .height = 10, .filters = {0, 7}}), PngVerdict::kDamaged,
         "IDAT: unknown filter type 7"},
        {"no pixels", makePng({.width = 0, .height = 10, .rowsCompressed = 1}), PngVerdict::kDamaged,
         "IHDR: the picture has no pixels"},
        {"a chunk named with a digit", makePng({.width = 4, .height = 4, .before = {chunk("tEX1", "x")}}),
         PngVerdict::kDamaged, "a chunk's type is not four letters"},
        {"no palette", makePng({.width = 4, .height = 4, .colourType = 3}), PngVerdict::kDamaged,
         "PLTE: missing before the image data"},
        // A million pixels a side from a file of a hundred bytes: refused before any picture is made.
        {"huge", makePng({.width = 1000000, .height = 1000000, .rowsCompressed = 1}), PngVerdict::kRefused,
         "IHDR: 1000000 x 1000000 pixels are more than a file of"},
    };
    for (const auto& c : cases) {
        PngDecoded ours = decodePng(c.bytes);
        EXPECT_EQ(ours.verdict, c.verdict) << c.name;
        EXPECT_EQ(ours.surface, nullptr) << c.name;
        // Searching backwards from position 0 can match only at the very start, so each text need
        // only begin the fault; the "huge" one stops before the file's size.
        EXPECT_EQ(ours.fault.rfind(c.says, 0), 0u) << c.name << ": " << ours.fault;
        // The refused picture is not handed to the library, so the test says nothing of what the
        // library makes of it.
        if (c.verdict == PngVerdict::kDamaged) {
            SDL_Surface* library = libraryReads(c.bytes);
            EXPECT_EQ(library, nullptr) << c.name << ": the picture library reads it";
            SDL_FreeSurface(library);
        }
    }
}

// Damage the picture library reads past: its surface is the one the game has always drawn.
TEST_F(PngDecoderTest, DamageThePictureLibraryReadsPastIsLeftToIt) {
    // Eleven rows under a header that says ten: 81 bytes more than the picture needs.
    const std::string tooMuch = makePng({.width = 20, .height = 10, .rowsCompressed = 11});
    PngDecoded ours = decodePng(tooMuch);
    // The verdict is the same as for damage the library refuses, so kDamaged alone does not tell
    // whether the library would still give a picture.
    EXPECT_EQ(ours.verdict, PngVerdict::kDamaged) << ours.fault;
    EXPECT_EQ(ours.fault, "IDAT: too much image data");
    SDL_Surface* library = libraryReads(tooMuch);
    EXPECT_NE(library, nullptr);
    SDL_FreeSurface(library);
}

}  // namespace
}  // namespace sdl
#endif
