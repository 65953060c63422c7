#pragma once
// What a run of the game did, one line per event, each starting with the virtual time:
//
//   12.350 log presenting .... [101]
//   12.350 host analytics MAIN SETTING "" 0
//   12.350 audio effect sound/sound01.mp3
//   14.000 shot shots/menu.png
//
// Lines go to a stream (standard output) as they happen and are kept for the script's expect.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

class Transcript {
  public:
    using Clock = std::function<double()>;

    // out may be null: lines are then only kept.
    explicit Transcript(std::FILE* out) : out_(out) {}

    // Seconds to stamp each line with.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // "<time> <kind> <text>"; a line break inside text is written as "\n" so that an event stays
    // one line.
    void add(std::string_view kind, std::string_view text);
    // A line that already names its kind ("host openRate" as the host printed it).
    void addLine(std::string_view line);

    void setKeepLines(bool keep) { keep_ = keep; }
    // Told of every line as it is added, stamp and all (the monkey's invariants); null: nobody.
    void setWatcher(std::function<void(std::string_view line)> watcher) { watcher_ = std::move(watcher); }
    const std::vector<std::string>& lines() const { return lines_; }
    // Whether some line so far holds text.
    bool contains(std::string_view text) const;

  private:
    std::FILE* out_;
    Clock clock_;
    bool keep_ = true;
    std::function<void(std::string_view)> watcher_;
    std::vector<std::string> lines_;
};

}  // namespace desktop
