#include "platform/android/entry.h"

#include "game/shell/GameEntry.h"
#include "platform/android/android_log.h"

extern "C" void kestrine_entry(JNIEnv* env) {
    (void)env;
    platform::androidLog(ANDROID_LOG_DEBUG, "main", "%s", "kestrine_entry");
    // The application lives as long as the process, as the app it belongs to does.
    makeGameApplication().release();
}
