/*
 * Stamps an event with the clock's seconds, escapes its line breaks, then hands the finished line
 * to the stream, the watcher and the kept list, in that order.
 */
#include "platform/desktop/transcript.h"

namespace desktop {
namespace {

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
}

}  // namespace

void Transcript::add(std::string_view kind, std::string_view text) {
    std::string line(kind);
    line += ' ';
    // addLine escapes again, which changes nothing: no raw break is left, and backslashes pass
    // through as they are.
    appendEscaped(line, text);
    addLine(line);
}

void Transcript::addLine(std::string_view text) {
    char stamp[32];
    const int length = std::snprintf(stamp, sizeof stamp, "%.3f ", clock_ ? clock_() : 0.0);
    std::string line(stamp, length > 0 ? static_cast<size_t>(length) : 0);
    appendEscaped(line, text);
    if (out_) {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out_);
        // The newline leaves in the same write as the text; the watcher and the kept lines go
        // without it.
        line.pop_back();
    }
    if (watcher_) {
        watcher_(line);
    }
    if (keep_) {
        lines_.push_back(std::move(line));
    }
}

bool Transcript::contains(std::string_view text) const {
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace desktop
