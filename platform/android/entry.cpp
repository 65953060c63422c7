#include "platform/android/entry.h"

#include "engine/services/android_log.h"
#include "game/shell/GameApplication.h"

extern "C" void kestrine_entry(JNIEnv* env) {
    (void)env;
    ke::androidLog(ANDROID_LOG_DEBUG, "main", "%s", "kestrine_entry");
    // The application registers itself with the engine and lives as long as the process.
    new GameApplication();
}
