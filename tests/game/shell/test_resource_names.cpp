// Every resource name the game's code relies on is in res/: tools/check_resources.py reads the
// names from the sources and looks for each file, frame, child and animation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ::testing::EndsWith;
using ::testing::UnorderedElementsAre;

namespace {

// An absolute path, so that the check in SetUp() and the command in checkResources() mean the same
// interpreter.
constexpr const char* kPython = "/usr/bin/python3";

struct CheckRun {
    // Stays -1 when the checker could not be started or did not exit normally, which keeps that
    // apart from its own exit codes 0 and 1.
    int status = -1;
    std::vector<std::string> problems;  // one line per missing name
};

// Runs the checker on the given sources (none: every source of the game).
CheckRun checkResources(const std::string& sources) {
    // KE_SOURCE_DIR must be a string literal, as it is joined to its neighbours at compile time.
    // The shell splits sources at spaces, and an empty string adds no argument. Error output is
    // dropped, so problems holds standard output only.
    const std::string command =
        std::string(kPython) + " " KE_SOURCE_DIR "/tools/check_resources.py " + sources + " 2>/dev/null";
    CheckRun run;
    FILE* out = popen(command.c_str(), "r");
    if (!out) {
        return run;
    }
    std::string line;
    // c is an int because EOF has to stay distinct from every byte value.
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c == '\n') {
            run.problems.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    const int status = pclose(out);
    // pclose() returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS turns it back into 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ResourceNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp() keeps the test body from running at all.
        if (access(kPython, X_OK) != 0) {
            GTEST_SKIP() << kPython << " is not installed";
        }
    }
};

TEST_F(ResourceNamesTest, EveryNameTheGameUsesIsInTheResourcePack) {
    const CheckRun run = checkResources("");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.problems, ::testing::IsEmpty());
}

TEST_F(ResourceNamesTest, AMissingNameOfEachKindIsReported) {
    // A writable array, since mkdtemp() replaces the X's in place with the name it made.
    char pattern[] = "/tmp/kestrine-names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string source = std::string(pattern) + "/Screen.cpp";
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the checker reads it.
    std::ofstream(source) << R"(
constexpr const char* kSceneMain = "scene_main.csb";
constexpr const char* kChildHolder = "node_start";
constexpr const char* kChildGone = "node_gone";
constexpr const char* kAnimationGone = "vanishing";
constexpr const char* kFrameGone = "ui/btn_gone.png";
constexpr const char* kPictureGone = "gone.png";
constexpr const char* kMusicEnableKey = "IS_MUSIC_ENABLE";
constexpr const char* kSoundPreloads[] = {
    "sound/sound01.mp3",
    "sound/gone.wav",
};
)";
    const CheckRun run = checkResources(source);
    EXPECT_EQ(run.status, 1);
    // Exactly these five, in any order: the scene, "node_start", the settings key and
    // "sound/sound01.mp3" must bring no line. EndsWith leaves open what precedes each message.
    EXPECT_THAT(run.problems,
                UnorderedElementsAre(EndsWith("kChildGone 'node_gone': not in scene_main.csb"),
                                     EndsWith("kAnimationGone 'vanishing': not in scene_main.csb"),
                                     EndsWith("kFrameGone 'ui/btn_gone.png': no sprite sheet in "
                                              "res/ has this frame"),
                                     EndsWith("kPictureGone 'gone.png': no such file in res or res/ui"),
                                     EndsWith("kSoundPreloads 'sound/gone.wav': no such file in res "
                                              "or res/ui")));
    // With an error code remove_all() does not throw on a file system error, so a failed clean-up
    // does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

}  // namespace
