/*
 * Sends three lines through androidLog and checks the text the engine log captures for them.
 */
#include "platform/android/android_log.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace platform {
namespace {

TEST(AndroidLog, OnTheDesktopALineGoesToTheEngineLogWithPriorityAndTag) {
    ke::LogCapture capture;
    // 14 is the length of "kestrine_entry" alone, without the "D/main: " prefix.
    EXPECT_EQ(androidLog(ANDROID_LOG_DEBUG, "main", "%s", "kestrine_entry"), 14);
    androidLog(ANDROID_LOG_ERROR, "audio", "missing %s (%d)", "sound/bg.mp3", 2);
    // Priority 42 shows as "?" and the null tag as nothing.
    androidLog(42, nullptr, "odd priority");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"D/main: kestrine_entry", "E/audio: missing sound/bg.mp3 (2)",
                                        "?/: odd priority"}));
}

}  // namespace
}  // namespace platform
