// The services object: switches, music memory, stored settings, the game counter's prompts, the
// configuration file and the exact host request behind each operation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>

#include "engine/base/files.h"
#include "game/services/TovikManager.h"
#include "tests/support/game_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fetches the single shared instance on every call. The fixture resets that same object's session
// before each test, so nothing remembered in memory passes from one test to the next.
TovikManager& manager() {
    return *TovikManager::getInstance();
}

constexpr const char* kMenuMusic = "sound/bg.mp3";
constexpr const char* kBattleMusic = "sound/bg_battle.mp3";

// GoogleTest builds a new object for each test, so the fixture's constructor and destructor wrap
// every body: each test begins with a store in its own folder and an empty list of host requests.
class TovikManagerTest : public ::testing::Test, public GameServicesFixture {};

TEST_F(TovikManagerTest, FreshInstallHasMusicAndSoundOnAndBothPromptsDue) {
    // Nothing has been stored yet, so these five results are the defaults, and a counter of 0
    // counts as due for both prompts.
    EXPECT_TRUE(manager().isMusicEnable());
    EXPECT_TRUE(manager().isSoundEnable());
    EXPECT_EQ(manager().getGameCounter(), 0);
    EXPECT_TRUE(manager().isRating());
    EXPECT_TRUE(manager().isPromoting());
}

TEST_F(TovikManagerTest, PromptsFollowTheGameCounter) {
    struct Case {
        int counter;
        bool rating;
        bool promoting;
    };
    // The rating is due when the counter divides by 5 and the promotion when it divides by 7. So
    // 10 asks for a rating only, 14 promotes only, 35 does both and 1 does neither. The sign makes
    // no difference: -5 leaves no remainder by 5 but does by 7.
    const Case cases[] = {{0, true, true},   {1, false, false}, {5, true, false}, {7, false, true},
                          {10, true, false}, {14, false, true}, {35, true, true}, {-5, true, false}};
    for (const Case& c : cases) {
        // Writing the key directly reaches values that counting up from zero cannot, such as -5.
        // It also ties the prompts to this exact key name, so renaming the key in the manager
        // breaks the test.
        manager().setIntegerForKey("KEY_GAME_COUNTER", c.counter);
        EXPECT_EQ(manager().isRating(), c.rating) << "counter " << c.counter;
        EXPECT_EQ(manager().isPromoting(), c.promoting) << "counter " << c.counter;
    }
}

TEST_F(TovikManagerTest, CounterCountsUpAndSurvivesARestart) {
    // Seven separates a kept counter from a lost one: after a restart 7 means promotion without
    // rating, while a counter fallen back to 0 would make both due.
    for (int i = 0; i < 7; ++i) {
        manager().increaseGameCounter();
    }
    restartProcess();
    EXPECT_EQ(manager().getGameCounter(), 7);
    EXPECT_FALSE(manager().isRating());
    EXPECT_TRUE(manager().isPromoting());
}

TEST_F(TovikManagerTest, CounterAtTheLargestIntStaysThere) {
    // One more than INT_MAX would overflow a signed int, which is undefined in C++, so the
    // increment has to stop at the limit.
    manager().setIntegerForKey("KEY_GAME_COUNTER", INT_MAX);
    manager().increaseGameCounter();
    EXPECT_EQ(manager().getGameCounter(), INT_MAX);
}

TEST_F(TovikManagerTest, OpenRateRecordsTheRatingEvenWithoutAHost) {
    manager().openRate();  // no Java VM in this process: the request goes nowhere
    EXPECT_THAT(host, ElementsAre("host openRate"));
    EXPECT_TRUE(manager().getBoolForKey("IS_RATED"));
    restartProcess();
    // These counters all divide by 5, so the rating would be due at each of them. Only the stored
    // IS_RATED flag, read back after the restart, can turn it off.
    for (int counter : {0, 5, 35}) {
        manager().setIntegerForKey("KEY_GAME_COUNTER", counter);
        EXPECT_FALSE(manager().isRating()) << "counter " << counter;
    }
}

TEST_F(TovikManagerTest, PromotedStopsOnlyThePromotion) {
    // The counter is still 0, where both prompts are due, so the difference between the two
    // results comes from this flag alone.
    manager().setBoolForKey("IS_PROMOTED", true);
    EXPECT_TRUE(manager().isRating());
    EXPECT_FALSE(manager().isPromoting());
}

TEST_F(TovikManagerTest, AskingForTheMusicThatPlaysDoesNotRestartIt) {
    manager().playBackgroundMusic(kMenuMusic);
    // Asking again for the current path adds no record, which is why four requests leave three
    // calls. The comparison is with the latest path only, so returning to the menu music after the
    // battle music starts it again.
    manager().playBackgroundMusic(kMenuMusic);
    manager().playBackgroundMusic(kBattleMusic);
    manager().playBackgroundMusic(kMenuMusic);
    EXPECT_THAT(audioCalls(),
                ElementsAre("music sound/bg.mp3", "music sound/bg_battle.mp3", "music sound/bg.mp3"));
    EXPECT_EQ(manager().getCurrentMusic(), kMenuMusic);
}

TEST_F(TovikManagerTest, MusicSwitchedBackOnPlaysWhatPlayedBeforeItWentOff) {
    manager().playBackgroundMusic(kMenuMusic);
    manager().setMusicEnable(false);
    // A request made while music is off neither plays nor replaces the remembered path. That is
    // why switching back on resumes the menu music and not the battle music.
    manager().playBackgroundMusic(kBattleMusic);  // the chooser asks while music is off
    EXPECT_FALSE(audio->isMusicPlaying());
    manager().setMusicEnable(true);
    // The last record comes from setMusicEnable(true) alone. It names the path that was already
    // current, so the rule that skips a repeated request must not hold back this resume.
    EXPECT_THAT(audioCalls(), ElementsAre("music sound/bg.mp3", "stop-music", "music sound/bg.mp3"));
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_TRUE(manager().isMusicEnable());
}

TEST_F(TovikManagerTest, MusicSwitchedOnBeforeAnyScreenAskedStartsNothingUntilAScreenAsks) {
    // With no music ever requested, switching off has nothing to stop and switching on has no path
    // to resume, so neither call may reach the audio backend.
    manager().setMusicEnable(false);
    manager().setMusicEnable(true);
    EXPECT_THAT(audioCalls(), IsEmpty());
    EXPECT_EQ(manager().getCurrentMusic(), "");
    manager().playBackgroundMusic(kMenuMusic);
    EXPECT_THAT(audioCalls(), ElementsAre("music sound/bg.mp3"));
}

TEST_F(TovikManagerTest, StopMusicOnlyStopsWhileTheSwitchIsOff) {
    manager().playBackgroundMusic(kMenuMusic);
    // The switch is still on here, so this call must leave both the music and the list of calls
    // untouched.
    manager().stopBackgroundMusic();
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_THAT(audioCalls(), ElementsAre("music sound/bg.mp3"));
}

TEST_F(TovikManagerTest, MusicOffSwitchedOffAgainDoesNotStopTwice) {
    manager().playBackgroundMusic(kMenuMusic);
    manager().setMusicEnable(false);
    manager().setMusicEnable(false);
    EXPECT_THAT(audioCalls(), ElementsAre("music sound/bg.mp3", "stop-music"));
}

TEST_F(TovikManagerTest, SoundOffSilencesEveryLaterEffect) {
    manager().playEffect("sound/sound20.wav");
    manager().setSoundEnable(false);
    manager().playEffect("sound/sound01.mp3");
    manager().playEffect("sound/sound20.wav");
    // An assertion that ends the test on failure is needed here, because front() below would be
    // undefined on an empty list. The exact match also shows that the two effects requested while
    // sound was off left no record.
    ASSERT_THAT(audioCalls(), ElementsAre("effect sound/sound20.wav"));
    const ke::RecordingAudio::Call& played = audio->getCalls().front();
    EXPECT_EQ(played.pitch, 1.0f);
    EXPECT_EQ(played.pan, 0.0f);
    EXPECT_EQ(played.gain, 1.0f);
    manager().setSoundEnable(true);
    manager().playEffect("sound/sound01.mp3");
    EXPECT_EQ(audioCalls().back(), "effect sound/sound01.mp3");
}

TEST_F(TovikManagerTest, SwitchesSurviveARestart) {
    manager().setMusicEnable(false);
    manager().setSoundEnable(false);
    restartProcess();
    EXPECT_FALSE(manager().isMusicEnable());
    EXPECT_FALSE(manager().isSoundEnable());
    EXPECT_EQ(manager().getCurrentMusic(), "");  // what played lives in memory only
}

TEST_F(TovikManagerTest, ASettingsStoreThatCannotBeWrittenStillHoldsTheSwitchesForThisSession) {
    const std::string gone = folder() + "/gone";
    ASSERT_TRUE(ke::SettingsStore::get().open(gone + "/settings.kvs"));
    std::filesystem::remove_all(gone);  // the disk refuses every write from now on
    manager().playBackgroundMusic(kMenuMusic);
    // Clearing the log after the music has started limits the count below to what follows: one
    // refused write for each of the two switches, and nothing from the effect.
    harness.log().clear();
    manager().setMusicEnable(false);
    manager().setSoundEnable(false);
    manager().playEffect("sound/sound01.mp3");
    EXPECT_FALSE(manager().isMusicEnable());
    EXPECT_FALSE(manager().isSoundEnable());
    EXPECT_THAT(audioCalls(), ElementsAre("music sound/bg.mp3", "stop-music"));
    EXPECT_EQ(harness.log().lines().size(), 2u);  // one line for each refused write
    EXPECT_TRUE(harness.log().contains("settings.kvs"));
}

TEST_F(TovikManagerTest, StoredSettingsPassStraightThrough) {
    // The keys and the value hold a space, a slash, dots and quotation marks, so the stored file
    // has to bring such characters back unchanged after the restart.
    manager().setBoolForKey("Tutorial_MG1", true);
    manager().setIntegerForKey("some count", 12);
    manager().setStringForKey("minigames/game_logo.png", "unlocked \"yes\"");
    restartProcess();
    EXPECT_TRUE(manager().getBoolForKey("Tutorial_MG1"));
    EXPECT_FALSE(manager().getBoolForKey("Tutorial_MG2"));
    // The same absent key gives false without a default and true with one, so the answer comes
    // from the caller and not from a stored value.
    EXPECT_TRUE(manager().getBoolForKey("Tutorial_MG2", true));
    EXPECT_EQ(manager().getIntegerForKey("some count"), 12);
    EXPECT_EQ(manager().getIntegerForKey("absent"), 0);
    EXPECT_EQ(manager().getStringForKey("minigames/game_logo.png"), "unlocked \"yes\"");
    EXPECT_EQ(manager().getStringForKey("absent"), "");
}

// Each operation and the one host request it makes, exactly as the host receives it.
TEST_F(TovikManagerTest, EachHostOperationMakesItsRequest) {
    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* request;
        const char* signature;
    };
    // In JNI notation, ()V takes nothing and returns void, while the event form takes three
    // strings and an int and returns void.
    const char* none = "()V";
    const char* event = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
    // JNI finds a Java method by its exact name and signature, so the request names must stay
    // spelled as they are here, even where they differ from the C++ method. The fixture quotes the
    // analytics label, so an empty one shows as "" instead of vanishing between two spaces.
    const Case cases[] = {
        {"openRate", [] { manager().openRate(); }, "host openRate", none},
        {"showBannerAd", [] { manager().showBannerAd(); }, "host showBannerAd", none},
        {"hideBannerAd", [] { manager().hideBannerAd(); }, "host hideBannerAd", none},
        {"showNativeAd", [] { manager().showNativeAd(); }, "host showNativeAd", none},
        {"hideNativeAd", [] { manager().hideNativeAd(); }, "host hideNativeAd", none},
        {"showInsertAd", [] { manager().showInsertAd(); }, "host showInsertAd", none},
        {"openAppStore", [] { manager().openAppStore(); }, "host gotoDeveloper", none},
        {"openURL", [] { manager().openURL("https://example.org/apps?id=1"); }, "host gotoDeveloper", none},
        {"openURL1", [] { manager().openURL1(); }, "host gotoTovikProtal", none},
        {"analytics", [] { manager().analytics("MAIN", "SETTING", "", 0); },
         "host analytics MAIN SETTING \"\" 0", event},
        {"analytics with value", [] { manager().analytics("SCOREBOARD", "grp.one", "ENTER", 1234); },
         "host analytics SCOREBOARD grp.one \"ENTER\" 1234", event},
    };
    for (const Case& c : cases) {
        // The observer keeps appending for the whole test, so without clearing both lists the
        // second case would also see the first one's request.
        host.clear();
        hostSignatures.clear();
        c.operation();
        EXPECT_THAT(host, ElementsAre(c.request)) << c.name;
        EXPECT_THAT(hostSignatures, ElementsAre(c.signature)) << c.name;
    }
}

TEST_F(TovikManagerTest, ReportScoreChangesNothingAnywhere) {
    // This is a copy taken before the call, so the comparison at the end would reveal any key that
    // was added, changed or removed.
    const ke::ValueMap before = ke::SettingsStore::get().getAll();
    manager().reportScore(4200, "grp.kestrine.one");
    EXPECT_THAT(host, IsEmpty());
    EXPECT_THAT(audioCalls(), IsEmpty());
    EXPECT_EQ(ke::SettingsStore::get().getAll(), before);
}

// The configuration file, found through the search paths like every resource.
class TovikManagerInitTest : public TovikManagerTest {
  protected:
    // Runs after the fixture's constructor, so the temporary folder already exists. The file root
    // and search paths outlive a single test, so they are saved here before being pointed at that
    // folder.
    void SetUp() override {
        savedRoot_ = ke::Files::get().getRoot();
        savedPaths_ = ke::Files::get().getSearchPaths();
        ke::Files::get().setRoot(folder());
        ke::Files::get().setSearchPaths({});
    }
    // Runs before the fixture's destructor, so the file root no longer points at the temporary
    // folder when that folder is deleted.
    void TearDown() override {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }
    // The unnamed stream closes at the end of the statement, so the text is on disk before init()
    // reads it. Opening it truncates the file, so each case replaces the one before, and empty
    // text leaves a file that exists but holds nothing.
    void writeConfig(const std::string& text) { std::ofstream(folder() + "/brasketh.xml") << text; }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Wraps the entries in a valid dictionary root. Cases that need another root or damaged XML spell
// out the whole file themselves.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

TEST_F(TovikManagerInitTest, ReadsTheAssembleFileName) {
    struct Case {
        const char* name;
        std::string file;
        const char* assembleXml;
        bool logsTheFile;
    };
    // An integer value is returned as its text, "42". A readable dictionary without the key gives
    // an empty name and no log line, while a file that yields no dictionary gives an empty name
    // and must be named in the log. The cut-off file must not let its partial value "x" through.
    const Case cases[] = {
        {"text", plist("<key>assemble_xml</key><string>assemble/gun.xml</string><key>other</key><true/>"),
         "assemble/gun.xml", false},
        {"number", plist("<key>assemble_xml</key><integer>42</integer>"), "42", false},
        {"key missing", plist("<key>other</key><string>x</string>"), "", false},
        {"empty file", "", "", true},
        {"not a dictionary", "<plist version=\"1.0\"><array><string>a</string></array></plist>", "", true},
        {"broken XML", "<plist><dict><key>assemble_xml</key><string>x", "", true},
    };
    for (const Case& c : cases) {
        // Without this reset a name read in one case could pass for the result of the next, such
        // as "42" where the key is missing. The log is cleared just before init() for the same
        // reason.
        manager().resetSession();
        writeConfig(c.file);
        harness.log().clear();
        manager().init();
        EXPECT_EQ(manager().getAssembleXml(), c.assembleXml) << c.name;
        EXPECT_EQ(harness.log().contains("brasketh.xml"), c.logsTheFile) << c.name;
    }
}

TEST_F(TovikManagerInitTest, WithoutTheFileHidesTheBannerAndPreloadsEverythingInOrder) {
    manager().init();
    EXPECT_EQ(manager().getAssembleXml(), "");
    EXPECT_TRUE(harness.log().contains("brasketh.xml"));
    EXPECT_THAT(host, ElementsAre("host hideBannerAd"));
    // The match is exact and ordered: the two music files first, then twenty effects. Adding,
    // dropping or moving a preload in init() means changing this list too. No plain "music" entry
    // appears, so init() loads without starting playback.
    EXPECT_THAT(audioCalls(),
                ElementsAre("preload-music sound/bg.mp3", "preload-music sound/bg_battle.mp3",
                            "preload-effect sound/sound20.wav", "preload-effect sound/sound01.mp3",
                            "preload-effect sound/sound90.mp3", "preload-effect sound/sound91.mp3",
                            "preload-effect sound/sound08.wav", "preload-effect sound/sound22.wav",
                            "preload-effect sound/sound23.wav", "preload-effect sound/sound24.wav",
                            "preload-effect sound/sound16.wav", "preload-effect sound/sound03.wav",
                            "preload-effect sound/sound04.wav", "preload-effect sound/sound05.wav",
                            "preload-effect sound/sound06.wav", "preload-effect sound/sound07.wav",
                            "preload-effect sound/sound12.wav", "preload-effect sound/sound13.wav",
                            "preload-effect sound/sound14.wav", "preload-effect sound/sound11.wav",
                            "preload-effect sound/sound10.wav", "preload-effect sound/sound17.wav"));
    EXPECT_EQ(manager().getGameCounter(), 0);
    // Checked after the counter has been read, so it shows that neither init() nor reading the
    // default of 0 writes the key to the store.
    EXPECT_FALSE(ke::SettingsStore::get().has("KEY_GAME_COUNTER"));
}

}  // namespace
