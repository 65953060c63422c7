#pragma once
// The Android log for the native entry hook: on Android it is the system log; built for the desktop
// (where the host tests run the hook) it writes to the engine's log as "D/main: text". Include this
// in place of <android/log.h>.
#ifdef __ANDROID__
#include <android/log.h>
#else
// The Android log's priorities, with the values that platform gives them.
enum {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT = 1,
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
    ANDROID_LOG_FATAL = 7,
    ANDROID_LOG_SILENT = 8,
};
#endif

namespace platform {

// One line at priority with tag, printf-style. Returns the number of bytes written (as the
// Android log does), negative on failure.
int androidLog(int priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace platform
