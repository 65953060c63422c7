/*
 * Checks how file names become paths and how files are read, against real files in a temporary
 * folder. The tests write their files below folder_, set search paths on the shared Files object
 * and compare what resolve, readText and readBytes give. Failures are checked through the captured
 * log as well as through the empty result. Because Files::get() is shared, the fixture saves its
 * root and search paths first and restores them afterwards.
 */
#include "engine/base/files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

namespace ke {
namespace {

// Points the engine's files at a fresh folder for one test and puts everything back after.
class FilesTest : public ::testing::Test {
  protected:
    // The old settings must be read before they are replaced, or TearDown would put the test's own
    // folder back.
    void SetUp() override {
        savedRoot_ = Files::get().getRoot();
        savedPaths_ = Files::get().getSearchPaths();
        Files::get().setRoot(folder_.path());
        Files::get().setSearchPaths({});
    }
    void TearDown() override {
        Files::get().setRoot(savedRoot_);
        Files::get().setSearchPaths(savedPaths_);
    }

    testing::TempFolder folder_;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// at_root.txt lies both in the root and in res, and the root wins although it is not among the
// search paths. The trailing slash of "res/ui/" must not show up in a resolved path.
TEST_F(FilesTest, ANameResolvesToTheRootThenTheFirstSearchPathThatHoldsIt) {
    folder_.write("res/shared.xml", "res");
    folder_.write("res/ui/shared.xml", "ui");
    folder_.write("res/ui/only_ui.png", "ui");
    folder_.write("at_root.txt", "root");
    folder_.write("res/at_root.txt", "res");
    Files::get().setSearchPaths({"res", "res/ui/"});

    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"shared.xml", folder_ / "res/shared.xml"},
        {"only_ui.png", folder_ / "res/ui/only_ui.png"},
        {"at_root.txt", folder_ / "at_root.txt"},
        {"ui/shared.xml", folder_ / "res/ui/shared.xml"},
        {"missing.png", ""},
        {"", ""},
        {"ui", ""},  // a folder is not a file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Files::get().resolve(c.name), c.expected) << c.name;
    }

    // With the order turned round, the same name now reads the copy in res/ui.
    Files::get().setSearchPaths({"res/ui", "res"});
    EXPECT_EQ(Files::get().readText("shared.xml"), "ui");
}

TEST_F(FilesTest, AnAbsolutePathIsUsedAsItIs) {
    const std::string full = folder_.write("elsewhere/a.txt", "a");
    // The root now leads nowhere, so the file can be found only through its full path.
    Files::get().setRoot("/nonexistent");
    EXPECT_EQ(Files::get().resolve(full), full);
    EXPECT_EQ(Files::get().resolve(full + ".missing"), "");
}

TEST_F(FilesTest, AddingASearchPathTwiceKeepsOneCopy) {
    Files::get().addSearchPath("res");
    Files::get().addSearchPath("res/ui");
    // "res/" counts as the "res" already there, so the list keeps two entries in the order they
    // were first added.
    Files::get().addSearchPath("res/");
    EXPECT_EQ(Files::get().getSearchPaths(), (std::vector<std::string>{"res", "res/ui"}));
}

TEST_F(FilesTest, ReadsBinaryBytesWhole) {
    std::string bytes(100000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The low byte of i * 7 runs through all 256 byte values, zero and line ends included, so
        // a read that stops at a zero or translates line ends would fail.
        bytes[i] = static_cast<char>(i * 7);
    }
    folder_.write("blob.bin", bytes);
    const auto read = Files::get().readBytes("blob.bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
    EXPECT_EQ(Files::get().readText("blob.bin"), bytes);
}

TEST_F(FilesTest, AMissingFileIsNotFoundWithOneLogLine) {
    LogCapture capture;
    EXPECT_FALSE(Files::get().readBytes("sound/none.mp3"));
    EXPECT_FALSE(Files::get().readText("sound/none.mp3"));
    // Two failed reads give two lines, one for each call.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "sound/none.mp3: file not found");
}

TEST_F(FilesTest, AnUnreadableFileIsAFailureNamingTheFile) {
    const std::string full = folder_.write("locked.txt", "x");
    std::filesystem::permissions(full, std::filesystem::perms::none);
    // Permissions do not stop the superuser; a file that cannot be read at all is a folder's
    // stand-in there: /proc/self/mem reads fail at offset 0.
    const std::string name = ::geteuid() == 0 ? "/proc/self/mem" : full;
    // The capture begins before the read, so that the single line expected below is the one the
    // read writes.
    LogCapture capture;
    EXPECT_FALSE(Files::get().readBytes(name));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find(name + ": cannot read: "), std::string::npos) << capture.lines()[0];
}

}  // namespace
}  // namespace ke
