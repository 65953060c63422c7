// Headless runs hear nothing, so each sound the game asks for is looked at: a missing, empty or
// broken one is named in the transcript, and the shipped tour asks for none of those.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/desktop/sound_check.h"
#include "run_program.h"

namespace desktop {
namespace {

using desktop_test::ProgramRun;
using desktop_test::runKestrine;
using desktop_test::TempDir;

TEST(SoundCheck, KnowsTheHeadersTheMixerReads) {
    // An empty fault means the header is accepted. The WAV case passes its length, 16, because the
    // zero bytes in its size field would otherwise end the string early.
    const struct {
        std::string bytes;
        const char* fault;
    } cases[] = {
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), ""},
        {"ID3\x04rest", ""},
        {"\xFF\xFB\x50\xC4", ""},
        {"OggS\0\x02", ""},
        {"", "the file is empty"},
        {"RIFF\x24\0\0\0AVI LIST", "not a WAV, MP3 or Ogg sound"},
        {"\xFF\x10garbage", "not a WAV, MP3 or Ogg sound"},
        {"<html>", "not a WAV, MP3 or Ogg sound"},
        {"RIF", "not a WAV, MP3 or Ogg sound"},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the unprintable bytes, so a failing case can be told apart in the
        // output. FF FB passes as an MP3 frame since its first eleven bits are set; in FF 10 they
        // are not.
        EXPECT_EQ(soundHeaderFault(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.fault)
            << ::testing::PrintToString(c.bytes);
    }
}

TEST(SoundCheck, AHeadlessRunNamesEachSoundThatCannotBePlayedOnce) {
    TempDir dir;
    const std::filesystem::path pack = dir.path() / "pack";
    // Works on a copy of the pack, so the source tree stays intact while one sound is removed, one
    // replaced by text and one emptied.
    std::filesystem::copy(std::string(KE_SOURCE_DIR) + "/res", pack,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(pack / "sound/bg.mp3");
    dir.write("pack/sound/sound01.mp3", "not a sound at all");
    dir.write("pack/sound/sound03.wav", "");
    const std::string script = dir.write("menu.ks", "wait 15\ntap-node #103\nwait 0.3\ntap-node #103\n");
    const ProgramRun run =
        runKestrine({"--headless", "--no-jvm", "--res", pack.string(), "--script", script}, dir);
    EXPECT_EQ(run.status, 1) << "the settings overlay covers its own button: " << run.err;
    for (const char* line : {"log audio: sound/bg.mp3 cannot be played: no such file in the pack",
                             "log audio: sound/sound01.mp3 cannot be played: not a WAV, MP3 or Ogg sound",
                             "log audio: sound/sound03.wav cannot be played: the file is empty"}) {
        // The second search starts one past the first hit, so a repeated line fails. If the line
        // is missing, npos + 1 wraps to 0 and the search covers the whole output again, leaving
        // only the first expectation to fail.
        const size_t first = run.out.find(line);
        EXPECT_NE(first, std::string::npos) << line << "\n" << run.out;
        EXPECT_EQ(run.out.find(line, first + 1), std::string::npos) << "said once: " << line;
    }
}

TEST(SoundCheck, TheShippedTourAsksForNoSoundThatCannotBePlayed) {
    TempDir dir;
    const ProgramRun run = runKestrine({"--headless", "--no-jvm", "--autoplay", "--seed", "2", "--shots", dir / "shots"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // Without this line the next check could pass on a run that asked for no sound effect at all.
    EXPECT_NE(run.out.find("audio effect sound/"), std::string::npos);
    EXPECT_EQ(run.out.find("cannot be played"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace desktop
