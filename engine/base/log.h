#pragma once
// The engine's log: printf-style lines handed to one sink. The default sink writes to stderr;
// the desktop runner and the tests install their own to put lines in a transcript or capture them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ke {

using LogSink = std::function<void(std::string_view line)>;

// Writes one formatted line (no trailing newline needed) to the current sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink; an empty function restores the default (stderr). Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Collects every line logged while it lives; restores the previous sink when destroyed.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace ke
