#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

namespace ke {
namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void TearDown() override { store().close(); }

    static SettingsStore& store() { return SettingsStore::get(); }
    std::string path() const { return folder_ / "settings.kvs"; }

    // The names of the folder's files, sorted.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static ino_t inodeOf(const std::string& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_ino;
    }

    testing::TempFolder folder_;
};

// Keys as the game and its catalogues write them, and texts that look like the file's own syntax.
const std::vector<std::string> kAwkwardKeys = {
    "IS_MUSIC_ENABLE",
    "minigames/game_logo.png",
    "say \"hi\"",
    "<dict><key>",
    "two\nlines",
    "ünïcødé 🎯",
    "",
    "s 3:abc 1",
    std::string("nul\0inside", 10),
    std::string(5000, 'k'),
};

// Runs body in a child process that then exits; waits for it.
template <class Body>
void inChildProcess(Body body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SettingsStoreTest, EveryKindOfValueAndKeySurvivesARestartOfTheProcess) {
    inChildProcess([&] {
        SettingsStore& written = SettingsStore::get();
        written.open(path());
        for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
            written.setString(kAwkwardKeys[i], "value\n" + std::to_string(i) + "\nEND 0 00000000\n");
        }
        written.setBool("IS_MUSIC_ENABLE", false);
        written.setInt("KEY_GAME_COUNTER", -2147483647 - 1);
        written.setFloat("volume", 0.1f);
        written.setString("empty", "");
    });

    LogCapture capture;
    ASSERT_TRUE(store().open(path()));
    EXPECT_TRUE(capture.lines().empty());
    for (size_t i = 1; i < kAwkwardKeys.size(); ++i) {
        EXPECT_EQ(store().getString(kAwkwardKeys[i]), "value\n" + std::to_string(i) + "\nEND 0 00000000\n")
            << i;
    }
    EXPECT_FALSE(store().getBool("IS_MUSIC_ENABLE", true));
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), -2147483647 - 1);
    EXPECT_EQ(store().getFloat("volume"), 0.1f);
    EXPECT_TRUE(store().has("empty"));
    EXPECT_EQ(store().getString("empty", "default"), "");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"settings.kvs"});
}

// Stored files outlive versions of the game: the format must not drift (docs/settings-store.md).
TEST(SettingsStoreFormat, WritesTheDocumentedBytes) {
    const std::string bytes = "KSTORE 1\nb 8:IS_RATED 1\ni 16:KEY_GAME_COUNTER 3\nEND 2 509b2bd8\n";
    EXPECT_EQ(SettingsStore::serialise({{"KEY_GAME_COUNTER", Value(3)}, {"IS_RATED", Value(true)}}), bytes);
    EXPECT_EQ(Value(*SettingsStore::parse(bytes)),
              Value(ValueMap{{"KEY_GAME_COUNTER", Value(3)}, {"IS_RATED", Value(true)}}));
}

// The store writes no number beyond its type, so one in a file means the file is not what the
// store wrote; the numbers at the bounds still read back.
TEST(SettingsStoreFormat, ANumberBeyondItsTypeIsAFault) {
    struct Case {
        const char* record;
        const char* fault;
    };
    const Case cases[] = {
        {"i 1:k 9223372036854775808\n", "bad integer for a key at byte 9"},
        {"i 1:k -9223372036854775809\n", "bad integer for a key at byte 9"},
        {"f 1:k 1e39\n", "bad real for a key at byte 9"},
        {"f 1:k -1e-50\n", "bad real for a key at byte 9"},
    };
    for (const Case& c : cases) {
        std::string fault;
        EXPECT_FALSE(SettingsStore::parse(std::string("KSTORE 1\n") + c.record + "END 1 00000000\n", &fault))
            << c.record;
        EXPECT_EQ(fault, c.fault) << c.record;
    }
    for (const Value& bound : {Value(INT64_MAX), Value(INT64_MIN), Value(std::numeric_limits<float>::max()),
                               Value(std::numeric_limits<float>::denorm_min())}) {
        const ValueMap values{{"k", bound}};
        EXPECT_EQ(SettingsStore::parse(SettingsStore::serialise(values)), values) << bound.asString();
    }
}

TEST_F(SettingsStoreTest, AbsentKeysGiveTheDefaultAndOtherKindsAreConverted) {
    store().open(path());
    EXPECT_TRUE(store().getBool("IS_SOUND_ENABLE", true));
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER", 7), 7);
    EXPECT_EQ(store().getString("nothing", "x"), "x");
    store().setBool("flag", true);
    store().setString("count", "12");
    EXPECT_EQ(store().getInt("flag"), 1);
    EXPECT_EQ(store().getString("flag"), "true");
    EXPECT_EQ(store().getInt("count"), 12);
    store().remove("flag");
    EXPECT_FALSE(store().has("flag"));
    store().open(path());
    EXPECT_FALSE(store().has("flag"));
    EXPECT_EQ(store().getInt("count"), 12);
}

TEST_F(SettingsStoreTest, ASetThatChangesNothingWritesNothing) {
    store().open(path());
    store().setBool("Tutorial_MG1", true);
    const ino_t before = inodeOf(path());
    store().setBool("Tutorial_MG1", true);
    EXPECT_EQ(inodeOf(path()), before);
    store().setInt("Tutorial_MG1", 1);  // another kind is a change
    EXPECT_NE(inodeOf(path()), before);
}

TEST_F(SettingsStoreTest, WithoutAFileTheStoreLivesInMemory) {
    store().setInt("KEY_GAME_COUNTER", 3);
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 3);
    EXPECT_TRUE(store().isSaved());
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(SettingsStoreTest, OpeningMakesTheMissingFolders) {
    const std::string deep = folder_ / "a/b/c/settings.kvs";
    ASSERT_TRUE(store().open(deep));
    store().setBool("IS_RATED", true);
    EXPECT_TRUE(std::filesystem::is_regular_file(deep));
}

// A child writes generation after generation of values and is killed at a random moment, many
// times over: each time the file must hold, for every key, its value of the last generation or of
// the one before, in the order they were set; nothing may ever look corrupt.
TEST_F(SettingsStoreTest, AKillDuringAWriteLeavesEveryKeyWithItsOldOrNewValue) {
    constexpr int kKeys = 8;
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> delay(0, 3000);
    const auto key = [](int i) { return "counter " + std::to_string(i); };
    const auto big = [](int generation) {
        return std::string(30000, static_cast<char>('a' + generation % 26));
    };
    int lastGeneration = 0;
    int roundsWithoutProgress = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore& written = SettingsStore::get();
            written.open(path());
            // Takes up the generation that was cut off: setting a key to the value it holds writes nothing.
            const std::string done = written.getString("big");
            for (int generation = done.empty() ? 1 : std::stoi(done.substr(30000)) + 1;; ++generation) {
                for (int i = 0; i < kKeys; ++i) {
                    written.setInt(key(i), generation);
                }
                written.setString("big", big(generation) + std::to_string(generation));
            }
        }
        // On a busy machine a few milliseconds may not reach the end of one durable write: every
        // round that saw no new generation lets the next child live a little longer.
        const int patience = std::min(roundsWithoutProgress, 100) * 1000;
        ::usleep(static_cast<useconds_t>(delay(random) + patience));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        LogCapture capture;
        ASSERT_TRUE(store().open(path())) << "round " << round;
        ASSERT_TRUE(capture.lines().empty()) << capture.lines()[0];
        const int newest = store().getInt(key(0));
        int previous = newest;
        for (int i = 1; i < kKeys; ++i) {
            const int value = store().getInt(key(i));
            ASSERT_TRUE(value == previous || (value == newest - 1 && previous == newest))
                << "round " << round;
            previous = value;
        }
        if (store().has("big")) {
            const std::string text = store().getString("big");
            const int generation = std::stoi(text.substr(30000));
            ASSERT_TRUE(previous == newest ? generation == newest || generation == newest - 1
                                           : generation == previous);
            ASSERT_EQ(text.substr(0, 30000), big(generation));
        }
        ASSERT_GE(newest, lastGeneration);
        roundsWithoutProgress = newest > lastGeneration ? 0 : roundsWithoutProgress + 1;
        lastGeneration = newest;
        for (const std::string& name : filesInFolder()) {
            EXPECT_EQ(name, "settings.kvs")
                << "round " << round;  // no temporary file left, nothing set aside
        }
        store().close();
    }
    EXPECT_GT(lastGeneration, 1);  // the children did get to write
}

TEST_F(SettingsStoreTest, ACorruptStoreStartsFromDefaultsAndIsKeptBesideIt) {
    const std::string good = SettingsStore::serialise(
        {{"IS_RATED", Value(true)}, {"KEY_GAME_COUNTER", Value(12)}, {"name", Value("tovik")}});
    ASSERT_TRUE(SettingsStore::parse(good));
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"garbage",
         "\x7f"
         "ELF\x02\x01\x01 not a store at all"},
        {"empty", ""},
        {"bytes after the end", good + "x"},
        {"plain text", "IS_RATED=true\n"},
    };
    for (size_t cut = 0; cut < good.size(); ++cut) {
        damaged.emplace_back("cut to " + std::to_string(cut) + " bytes", good.substr(0, cut));
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::string flipped = good;
        flipped[at] ^= 0x04;
        damaged.emplace_back("byte " + std::to_string(at) + " changed", flipped);
    }
    for (const auto& [what, bytes] : damaged) {
        folder_.write("settings.kvs", bytes);
        LogCapture capture;
        EXPECT_FALSE(store().open(path())) << what;
        EXPECT_TRUE(store().getAll().empty()) << what;
        EXPECT_FALSE(store().getBool("IS_RATED")) << what;
        ASSERT_EQ(capture.lines().size(), 1u) << what;
        EXPECT_EQ(capture.lines()[0].rfind(path() + ": corrupt settings store (", 0), 0u)
            << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find("kept as " + path() + ".corrupt-1"), std::string::npos) << what;
        EXPECT_EQ(testing::TempFolder::read(path() + ".corrupt-1"), bytes) << what;
        std::filesystem::remove(path() + ".corrupt-1");
    }
}

TEST_F(SettingsStoreTest, AnEarlierKeptStoreIsNeverOverwritten) {
    folder_.write("settings.kvs.corrupt-1", "first");
    folder_.write("settings.kvs", "second");
    store().open(path());
    store().setBool("IS_RATED", true);
    folder_.write("settings.kvs", "third");
    store().open(path());
    EXPECT_EQ(testing::TempFolder::read(path() + ".corrupt-1"), "first");
    EXPECT_EQ(testing::TempFolder::read(path() + ".corrupt-2"), "second");
    EXPECT_EQ(testing::TempFolder::read(path() + ".corrupt-3"), "third");
    EXPECT_FALSE(store().has("IS_RATED"));
}

TEST_F(SettingsStoreTest, ABadStoreThatCannotBeMovedAsideIsLeftAsItIsAndNothingIsSaved) {
    // A name this long leaves room for the temporary file's ".tmp" but not for ".corrupt-1" (a
    // name holds at most 255 bytes), so the move fails for the superuser too.
    const std::string name(250, 's');
    const std::string full = folder_.write(name, "garbage");
    LogCapture capture;
    EXPECT_FALSE(store().open(full));
    store().setBool("IS_RATED", true);
    EXPECT_TRUE(store().getBool("IS_RATED"));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind(full + ": corrupt settings store (", 0), 0u) << capture.lines()[0];
    EXPECT_NE(capture.lines()[0].find("could not move it aside"), std::string::npos) << capture.lines()[0];
    EXPECT_EQ(testing::TempFolder::read(full), "garbage");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{name});
}

TEST_F(SettingsStoreTest, AnUnreadableStoreIsMovedAsideAndTheGameGoesOn) {
    std::filesystem::create_directories(path());  // a folder where the file belongs cannot be read
    LogCapture capture;
    EXPECT_FALSE(store().open(path()));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].rfind(path() + ": cannot read the settings store: ", 0), 0u)
        << capture.lines()[0];
    EXPECT_TRUE(std::filesystem::is_directory(path() + ".corrupt-1"));
    store().setInt("KEY_GAME_COUNTER", 1);
    store().open(path());
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 1);
}

TEST_F(SettingsStoreTest, WhenTheDiskRefusesTheValueStaysInMemoryWithOneLinePerSet) {
    store().open(path());
    store().setInt("KEY_GAME_COUNTER", 1);
    // The store's temporary file cannot be made where a folder of that name stands (this holds
    // for the superuser too, whom a read-only folder does not stop).
    std::filesystem::create_directories(path() + ".tmp");
    LogCapture capture;
    store().setInt("KEY_GAME_COUNTER", 2);
    store().setBool("IS_RATED", true);
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 2);
    EXPECT_FALSE(store().isSaved());
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].rfind(path() + ": cannot save the settings store (create: ", 0), 0u)
        << capture.lines()[0];

    std::filesystem::remove(path() + ".tmp");
    store().setBool("IS_RATED", true);  // unchanged, but what was only in memory now reaches the disk
    EXPECT_TRUE(store().isSaved());
    store().open(path());
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 2);
    EXPECT_TRUE(store().getBool("IS_RATED"));
}

TEST_F(SettingsStoreTest, AReadOnlyFolderKeepsValuesInMemory) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser writes into read-only folders";
    }
    store().open(path());
    store().setInt("KEY_GAME_COUNTER", 1);
    std::filesystem::permissions(folder_.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    LogCapture capture;
    store().setInt("KEY_GAME_COUNTER", 2);
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 2);
    EXPECT_EQ(capture.lines().size(), 1u);
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all);
    store().open(path());
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 1);
}

// A player who keeps the store elsewhere behind a link (in a synced folder, say) finds the changes
// there: a save replaces the link's target, never the link. Absolute and relative links, a chain
// of them, and a link to a store not made yet.
TEST_F(SettingsStoreTest, ASaveThroughASymbolicLinkReachesItsTarget) {
    std::filesystem::create_directories(folder_ / "real");
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it names
        std::string target;
    } cases[] = {
        {"absolute", {{"a.kvs", folder_ / "real/a.kvs"}}, folder_ / "real/a.kvs"},
        {"relative", {{"b.kvs", "real/b.kvs"}}, folder_ / "real/b.kvs"},
        {"chain", {{"c.kvs", "c2.kvs"}, {"c2.kvs", "real/c.kvs"}}, folder_ / "real/c.kvs"},
    };
    for (const auto& c : cases) {
        for (const auto& [link, names] : c.links) {
            std::filesystem::create_symlink(names, folder_ / link);
        }
        const std::string link = folder_ / c.links.front().first;
        for (const bool fresh : {true, false}) {
            if (!fresh) {
                store().open(c.target);  // the target already holds a store
                store().setInt("KEY_GAME_COUNTER", 1);
            }
            store().open(link);
            store().setInt("KEY_GAME_COUNTER", 7);
            EXPECT_TRUE(store().isSaved()) << c.name;
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name << ": the link is still a link";
            store().open(c.target);
            EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 7) << c.name << (fresh ? ", fresh" : "");
            std::filesystem::remove(c.target);
        }
    }
}

TEST_F(SettingsStoreTest, ALoopOfLinksKeepsTheStoreInMemoryWithOneLine) {
    std::filesystem::create_symlink("loop-b", folder_ / "loop-a");
    std::filesystem::create_symlink("loop-a", folder_ / "loop-b");
    LogCapture capture;
    EXPECT_FALSE(store().open(folder_ / "loop-a"));
    store().setInt("KEY_GAME_COUNTER", 3);
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 3);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("loop-a: cannot follow its links"), std::string::npos)
        << capture.lines()[0];
}

// A store the player made read-only is read, never replaced (the superuser could replace it, so
// this holds for them too): one line when opened, and the game's changes live in memory.
TEST_F(SettingsStoreTest, AReadOnlyStoreIsReadAndNeverReplaced) {
    store().open(path());
    store().setInt("KEY_GAME_COUNTER", 4);
    std::filesystem::permissions(path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const ino_t before = inodeOf(path());
    LogCapture capture;
    store().open(path());
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 4);
    store().setInt("KEY_GAME_COUNTER", 5);
    store().setBool("IS_RATED", true);
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 5);
    EXPECT_FALSE(store().isSaved());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0],
              path() + ": the settings store may not be written; changes are kept in memory only");
    EXPECT_EQ(inodeOf(path()), before);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"settings.kvs"});
    std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
    store().open(path());
    EXPECT_EQ(store().getInt("KEY_GAME_COUNTER"), 4);
}

TEST(SettingsStorePath, FollowsTheUsersDataFolder) {
    const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), "/data/me/kestrine-k40/settings.kvs");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), "/home/me/.local/share/kestrine-k40/settings.kvs");
    savedXdg.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace ke
