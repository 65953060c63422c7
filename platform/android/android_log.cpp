/*
 * Formats a printf-style line and hands it to the system log on Android, or to the engine's log
 * elsewhere.
 */
#include "platform/android/android_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/base/log.h"

namespace platform {

int androidLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef __ANDROID__
    const int written = __android_log_vprint(priority, tag, format, args);
    va_end(args);
    return written;
#else
    // Measuring uses up args, so the second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return length;
    }
    std::string text(static_cast<size_t>(length), '\0');
    // The length leaves out the terminator: "kestrine_entry" gives 14, and 15 bytes are written.
    std::vsnprintf(text.data(), text.size() + 1, format, copy);
    va_end(copy);
    static constexpr char kLetters[] = "??VDIWEF";
    // Priority 3 picks 'D'; 8 or a negative one gives '?'.
    const char letter = priority >= 0 && priority < 8 ? kLetters[priority] : '?';
    ke::log("%c/%s: %s", letter, tag ? tag : "", text.c_str());
    return length;
#endif
}

}  // namespace platform
