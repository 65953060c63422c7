#include "platform/desktop/png_writer.h"

#include "platform/desktop/contact_sheet.h"
#include "platform/desktop/run_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <utility>

namespace desktop {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A zlib stream's first two bytes: deflate with a 32 KB window, packed for speed.
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr size_t kMostWaiting = 1;

void putWord(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>* out, const char (&type)[5], const uint8_t* data, size_t size) {
    putWord(out, static_cast<uint32_t>(size));
    const size_t typeAt = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data, data + size);
    putWord(out, static_cast<uint32_t>(libdeflate_crc32(0, out->data() + typeAt, size + 4)));
}

// Starts file as a PNG of width x height 8-bit RGB pixels, up to its IDAT chunk's zlib header;
// returns where that chunk starts, for endPng.
size_t startPng(std::vector<uint8_t>& file, int width, int height) {
    file.assign(kSignature, kSignature + sizeof kSignature);
    std::array<uint8_t, 13> header{};
    for (int i = 0; i < 4; ++i) {
        header[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[static_cast<size_t>(4 + i)] =
            static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    putChunk(&file, "IHDR", header.data(), header.size());
    // The IDAT chunk written in place: its length once the rows are packed.
    const size_t lengthAt = file.size();
    putWord(&file, 0);
    file.insert(file.end(), {'I', 'D', 'A', 'T'});
    file.insert(file.end(), kZlibHeader, kZlibHeader + sizeof kZlibHeader);
    return lengthAt;
}

// Ends the file startPng began once its rows' deflate stream follows: the stream's checksum,
// the IDAT chunk's length and CRC, and the closing chunk.
void endPng(std::vector<uint8_t>& file, size_t lengthAt, uint32_t adler) {
    putWord(&file, adler);
    const size_t length = file.size() - lengthAt - 8;
    for (int i = 0; i < 4; ++i) {
        file[lengthAt + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    putWord(&file, static_cast<uint32_t>(libdeflate_crc32(0, file.data() + lengthAt + 4, length + 4)));
    putChunk(&file, "IEND", nullptr, 0);
}

}  // namespace

const std::vector<uint8_t>& encodePng(const uint8_t* xrgb, int width, int height, int pitch, bool halves) {
    // Kept from one picture to the next: the largest file so far is taken from the system once,
    // and each picture is packed straight into it.
    thread_local std::vector<uint8_t> file;
    const size_t lengthAt = startPng(file, width, height);
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    const auto p = static_cast<size_t>(pitch);
    // Room for a quarter of the packed rows (pages are only taken as they are written), so that
    // a large picture is not moved as it grows.
    file.reserve(file.size() + (w * 3 + 1) * h / 4);
    uint32_t adler = 0;
    if (halves) {
        // The lower half packed on a second thread meanwhile, into its own buffer.
        std::vector<uint8_t> lower;
        uint32_t lowerAdler = 0;
        std::thread packer([&] { runDeflateRows(xrgb, w, p, h / 2, h, true, &lower, &lowerAdler); });
        runDeflateRows(xrgb, w, p, 0, h / 2, false, &file, &adler);
        packer.join();
        file.insert(file.end(), lower.begin(), lower.end());
        adler = joinedAdler32(adler, lowerAdler, (w * 3 + 1) * (h - h / 2));
    } else {
        runDeflateRows(xrgb, w, p, 0, h, true, &file, &adler);
    }
    endPng(file, lengthAt, adler);
    return file;
}

namespace {

std::FILE* openFile(const std::string& path, std::string* fault) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *fault = std::strerror(errno);
    }
    return file;
}

// Writes bytes to file and closes it.
bool writeFile(std::FILE* file, const std::vector<uint8_t>& bytes, std::string* fault) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        *fault = std::strerror(written ? errno : error);
        return false;
    }
    return true;
}

}  // namespace

namespace {

bool writeSurface(SDL_Surface* surface, const std::string& path, bool halves, std::string* fault) {
    SDL_Surface* xrgb = surface->format->format == SDL_PIXELFORMAT_RGB888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    if (!xrgb) {
        *fault = SDL_GetError();
        return false;
    }
    const bool locked = SDL_MUSTLOCK(xrgb) && SDL_LockSurface(xrgb) == 0;
    const std::vector<uint8_t>& file =
        encodePng(static_cast<const uint8_t*>(xrgb->pixels), xrgb->w, xrgb->h, xrgb->pitch, halves);
    if (locked) {
        SDL_UnlockSurface(xrgb);
    }
    if (xrgb != surface) {
        SDL_FreeSurface(xrgb);
    }
    std::FILE* out = openFile(path, fault);
    return out && writeFile(out, file, fault);
}

}  // namespace

bool writePng(SDL_Surface* surface, const std::string& path, std::string* fault) {
    return writeSurface(surface, path, false, fault);
}

bool writePngInHalves(SDL_Surface* surface, const std::string& path, std::string* fault) {
    return writeSurface(surface, path, true, fault);
}

bool writePngOfParts(const std::vector<std::span<const uint8_t>>& deflated, uint32_t adler, int width,
                     int height, const std::string& path, std::string* fault) {
    // Written a piece at a time, the IDAT chunk's CRC taken on the way: the packed rows are not
    // copied into one file first.
    std::vector<uint8_t> head;
    const size_t lengthAt = startPng(head, width, height);
    size_t length = head.size() - lengthAt - 8 + 4;  // the zlib header and, last, its checksum
    for (const std::span<const uint8_t>& part : deflated) {
        length += part.size();
    }
    for (int i = 0; i < 4; ++i) {
        head[lengthAt + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    auto crc =
        static_cast<uint32_t>(libdeflate_crc32(0, head.data() + lengthAt + 4, head.size() - lengthAt - 4));
    std::vector<uint8_t> tail;
    putWord(&tail, adler);
    std::FILE* out = openFile(path, fault);
    if (!out) {
        return false;
    }
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    for (const std::span<const uint8_t>& part : deflated) {
        crc = static_cast<uint32_t>(libdeflate_crc32(crc, part.data(), part.size()));
        written = written && std::fwrite(part.data(), 1, part.size(), out) == part.size();
    }
    crc = static_cast<uint32_t>(libdeflate_crc32(crc, tail.data(), tail.size()));
    putWord(&tail, crc);
    putChunk(&tail, "IEND", nullptr, 0);
    if (!written) {
        const int error = errno;
        std::fclose(out);
        *fault = std::strerror(error);
        return false;
    }
    return writeFile(out, tail, fault);
}

ShotWriter::ShotWriter() : thread_([this] { run(); }) {}

ShotWriter::~ShotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool ShotWriter::write(const SDL_Surface* surface, const std::string& path, std::string* fault,
                       ContactSheet* sheet, std::string label) {
    std::FILE* file = openFile(path, fault);
    if (!file) {
        return false;
    }
    Picture picture{path, file, surface->w, surface->h, {}, sheet, std::move(label)};
    {
        // One picture waits at most: a long tour must not hold every frame it shot in memory, and
        // the packing keeps up with the drawing anyway.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
        if (!spare_.empty()) {
            picture.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    const size_t rowBytes = static_cast<size_t>(surface->w) * 4;
    picture.pixels.resize(rowBytes * static_cast<size_t>(surface->h));
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * rowBytes,
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    rowBytes);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(picture));
    }
    changed_.notify_all();
    return true;
}

std::vector<std::string> ShotWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
    return std::exchange(faults_, {});
}

void ShotWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return;  // closing, and everything is written
        }
        Picture picture = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        lock.unlock();
        // Shrunk for the contact sheet here too, off the game's thread.
        if (picture.sheet) {
            SDL_Surface* frame =
                SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                                   picture.width * 4, SDL_PIXELFORMAT_RGB888);
            picture.sheet->add(frame, std::move(picture.label));
            SDL_FreeSurface(frame);
        }
        const std::vector<uint8_t>& file =
            encodePng(picture.pixels.data(), picture.width, picture.height, picture.width * 4);
        std::string fault;
        const bool written = writeFile(picture.file, file, &fault);
        lock.lock();
        if (!written) {
            faults_.push_back("cannot write " + picture.path + ": " + fault);
        }
        spare_.push_back(std::move(picture.pixels));
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace desktop
