#pragma once
// Lossless PNG files of the frames the headless runner draws, written fast enough that a tour
// with a screenshot of every screen still runs at a thousand times real time: a deflate that only
// looks for runs of one colour and rows repeating the row above (run_deflate.h), and the packing
// and writing on a thread of its own while the game plays on.
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

class ContactSheet;

// The PNG file (8-bit RGB, no interlace) of width x height pixels of 32-bit XRGB rows, pitch
// bytes apart. It lies in memory this thread keeps for its next file: valid until this thread
// encodes another. With halves, the lower half is packed on a second thread meanwhile (the same
// pixels, other bytes).
const std::vector<uint8_t>& encodePng(const uint8_t* xrgb, int width, int height, int pitch,
                                      bool halves = false);

// Writes surface (any format SDL can convert) to path as PNG; false and the reason in fault when
// it cannot.
bool writePng(SDL_Surface* surface, const std::string& path, std::string* fault);
// writePng packed in halves on two threads at once: the contact sheet, written once the game's
// thread and the shots' are done.
bool writePngInHalves(SDL_Surface* surface, const std::string& path, std::string* fault);
// Writes to path the PNG file (8-bit RGB) of width x height pixels whose rows are already packed:
// deflated, their raw deflate stream (runDeflateRows) in parts one after another, adler its zlib
// checksum. False and the reason in fault when it cannot.
bool writePngOfParts(const std::vector<std::span<const uint8_t>>& deflated, uint32_t adler, int width,
                     int height, const std::string& path, std::string* fault);

// Screenshots handed over as copies and written in the order they came on a thread of their own.
class ShotWriter {
  public:
    ShotWriter();
    // Waits for every picture handed over.
    ~ShotWriter();
    ShotWriter(const ShotWriter&) = delete;
    ShotWriter& operator=(const ShotWriter&) = delete;

    // Opens path and copies the surface's pixels (32-bit XRGB) now; the file's contents follow,
    // and with a sheet the picture is added to it under label once written. False and the reason
    // in fault when path cannot be opened for writing.
    bool write(const SDL_Surface* surface, const std::string& path, std::string* fault,
               ContactSheet* sheet = nullptr, std::string label = {});
    // Waits until every picture handed over is written; the faults met so far (a line each, the
    // path and the reason), emptied.
    std::vector<std::string> finish();

  private:
    struct Picture {
        std::string path;
        std::FILE* file = nullptr;
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;  // XRGB rows, no padding
        ContactSheet* sheet = nullptr;
        std::string label;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Picture> waiting_;
    std::vector<std::vector<uint8_t>> spare_;  // pixel buffers written out, for the next shots
    bool busy_ = false;
    bool closing_ = false;
    std::vector<std::string> faults_;
    std::thread thread_;
};

}  // namespace desktop
