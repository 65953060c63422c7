/*
 * Checks that calls made through Audio::get() reach whichever backend is installed, and what the
 * default RecordingAudio keeps of them. Installing null brings the recorder back, which the
 * fixture does before and after each test so that no other backend leaks from one to the next.
 * Calls go in through the AudioBackend interface, and results are read from the recorder, with
 * times taken from the harness's virtual clock.
 */
#include "engine/services/audio.h"

#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override { Audio::install(nullptr); }
    void TearDown() override { Audio::install(nullptr); }

    // Valid only while the recorder is the backend: installed() is null when another one has been
    // put in, and this would dereference it.
    static RecordingAudio& recorder() { return *RecordingAudio::installed(); }

    testing::Harness harness_;
};

TEST_F(AudioTest, EveryCallIsRecordedWithTheVirtualTime) {
    AudioBackend& audio = Audio::get();
    audio.preloadMusic("sound/bg.mp3");
    audio.preloadEffect("sound/sound01.mp3");
    harness_.seconds(1.0);
    audio.playMusic("sound/bg.mp3");
    harness_.seconds(0.5);
    audio.playEffect("sound/sound01.mp3", 1.0f, 0.0f, 1.0f);
    audio.playEffect("sound/sound20.wav", 1.5f, -1.0f, 0.25f);
    audio.stopMusic();

    // Pitch 1, pan 0 and gain 1 are left out of an effect's description, so the first effect shows
    // its name alone.
    EXPECT_EQ(recorder().describeCalls(), (std::vector<std::string>{
                                              "preload-music sound/bg.mp3",
                                              "preload-effect sound/sound01.mp3",
                                              "music sound/bg.mp3",
                                              "effect sound/sound01.mp3",
                                              "effect sound/sound20.wav pitch 1.5 pan -1 gain 0.25",
                                              "stop-music",
                                          }));
    const std::vector<RecordingAudio::Call>& calls = recorder().getCalls();
    EXPECT_EQ(calls[0].time, 0.0);
    EXPECT_GE(calls[2].time, 1.0);
    // The clock may run past the second asked for, but by less than 1/30 s. That is why the next
    // check counts from this call's time and not from 1.5.
    EXPECT_LT(calls[2].time, 1.0 + 1.0 / 30);
    EXPECT_GE(calls[3].time, calls[2].time + 0.5);
    EXPECT_EQ(calls[4].pan, -1.0f);
}

TEST_F(AudioTest, MusicReplacesMusicAndStoppingKeepsWhatWasPlaying) {
    AudioBackend& audio = Audio::get();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic("sound/bg.mp3");
    audio.playMusic("sound/bg_battle.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(recorder().getMusic(), "sound/bg_battle.mp3");
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(recorder().getMusic(), "sound/bg_battle.mp3");
    audio.playMusic("");  // no music asked for yet: nothing starts
    EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(AudioTest, TheObserverHearsEachCallAndMayMakeCallsOfItsOwn) {
    std::vector<std::string> heard;
    recorder().setObserver([&](const RecordingAudio::Call& call) {
        heard.push_back("audio " + call.describe());
        // The nested calls are told to this observer too. Their op is not "music", so they do not
        // start the loop again: 1 + 100 makes the 101 entries expected below.
        if (call.op == "music") {
            for (int i = 0; i < 100; ++i) {  // grows the list while the call is being told
                recorder().preloadEffect("more");
            }
        }
    });
    Audio::get().playMusic("sound/bg.mp3");
    ASSERT_EQ(heard.size(), 101u);
    EXPECT_EQ(heard[0], "audio music sound/bg.mp3");
}

// A stand-in for the desktop's real backend.
class SilentAudio : public AudioBackend {
  public:
    void preloadMusic(const std::string&) override {}
    void preloadEffect(const std::string&) override {}
    void playMusic(const std::string&) override { ++plays; }
    void stopMusic() override {}
    bool isMusicPlaying() const override { return false; }
    unsigned playEffect(const std::string&, float, float, float) override { return 0; }
    int plays = 0;
};

TEST_F(AudioTest, AnInstalledBackendTakesEveryCallUntilItIsRemoved) {
    auto owned = std::make_unique<SilentAudio>();
    // Taken before the move, since owned is empty afterwards. It may be used only until the
    // backend is removed.
    SilentAudio* silent = owned.get();
    Audio::install(std::move(owned));
    Audio::get().playMusic("sound/bg.mp3");
    EXPECT_EQ(silent->plays, 1);
    EXPECT_EQ(RecordingAudio::installed(), nullptr);
    Audio::install(nullptr);
    // Stops the test here if there is no recorder, because the next line dereferences it.
    ASSERT_NE(RecordingAudio::installed(), nullptr);
    EXPECT_TRUE(recorder().getCalls().empty());
}

}  // namespace
}  // namespace ke
