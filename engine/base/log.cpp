/*
 * Formats a line and passes it to the one installed sink, or to stderr when that is empty.
 * LogCapture works by swapping its own sink in and putting the earlier one back.
 */
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>

namespace ke {
namespace {

LogSink& currentSink() {
    // Built on first use, so logging works even while other static objects are being set up.
    static LogSink sink;
    return sink;
}

}  // namespace

void log(const char* format, ...) {
    char stackBuffer[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first formatting pass uses up args; a long line needs a second pass over the same
    // arguments.
    va_copy(copy, args);
    const int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    std::string line;
    if (length < 0) {
        line = "(unformattable log line)";
    } else if (static_cast<size_t>(length) < sizeof stackBuffer) {
        // The length leaves out the closing null: 511 characters still fit, 512 take the second
        // pass.
        line.assign(stackBuffer, static_cast<size_t>(length));
    } else {
        line.resize(static_cast<size_t>(length));
        std::vsnprintf(line.data(), line.size() + 1, format, copy);
    }
    va_end(copy);
    if (const LogSink& sink = currentSink()) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // The sink holds this, and each capture restores what it found, so nested captures must end in
    // reverse order.
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    setLogSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view text) const {
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace ke
