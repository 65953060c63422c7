#pragma once
// Writes what a player (a person at the window, or the monkey) did as a script that plays the same
// game again headless: the start time and the stored settings first, then every touch, every
// trip to the background and back, and the frames between them. Each line reaches the file as it
// is written, so a run that dies still leaves the script that led there.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/desktop/script.h"

namespace desktop {

class Recorder {
  public:
    // A new file at path holding the header: a comment (about, may be empty), the seed and one set
    // line for every setting stored now. Null and fault when the file cannot be written.
    static std::unique_ptr<Recorder> open(const std::string& path, const std::string& about, double seed,
                                          std::string* fault);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // One frame went by; frames are written as one "frames N" line before the next command.
    void frame() { ++pendingFrames_; }
    // A command as it is played (a wait is written as it is, not as frames).
    void add(const Command& command);
    // A comment line ("# ...").
    void note(const std::string& text);
    // Writes the frames still pending.
    void finish();

    const std::string& path() const { return path_; }
    // Script lines written so far, the header included.
    int lines() const { return lines_; }

  private:
    Recorder() = default;
    void write(const std::string& line);
    void flushFrames();

    std::FILE* file_ = nullptr;
    std::string path_;
    long long pendingFrames_ = 0;
    int lines_ = 0;
};

}  // namespace desktop
