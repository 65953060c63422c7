// The script language: what each command reads, and every bad line refused with its line number
// before anything runs.
#include <gtest/gtest.h>

#include "platform/desktop/script.h"

namespace desktop {
namespace {

using Kind = Command::Kind;

TEST(Script, ReadsEveryCommandWithItsArguments) {
    const ParsedScript parsed = parseScript(
        "# the tour\n"
        "\n"
        "wait 2.5\n"
        "frames 3\n"
        "tap 10 -20.5\n"
        "press 1 2\n"
        "move 3 4\n"
        "release 5 6\n"
        "drag 1 2 3 4 0.5\n"
        "tap-node node_start/#101   # the equip button\n"
        "tap-item list_mini_game 2\n"
        "shot 03-menu.v2\n"
        "background\n"
        "foreground\n"
        "expect   presenting .... [101]  # kept: expect takes the rest of the line\t\n"
        "expect-node #-1\n"
        "drag-node list_mini_game -312 0 0.5\n"
        "quit\n",
        "t.ks");
    // Stops the test here on a refusal, since the lines after it reach into the optional script;
    // the parser's own line and message are printed as the reason.
    ASSERT_TRUE(parsed.script) << parsed.error.line << ": " << parsed.error.message;
    const std::vector<Command>& c = parsed.script->commands;
    ASSERT_EQ(c.size(), 16u);
    EXPECT_EQ(c[0].kind, Kind::kWait);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].seconds, 2.5);
    EXPECT_EQ(c[1].kind, Kind::kFrames);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].kind, Kind::kTap);
    EXPECT_EQ(c[2].from, ke::Vec2(10, -20.5f));
    EXPECT_EQ(c[3].kind, Kind::kPress);
    EXPECT_EQ(c[4].kind, Kind::kMove);
    EXPECT_EQ(c[5].kind, Kind::kRelease);
    EXPECT_EQ(c[5].from, ke::Vec2(5, 6));
    EXPECT_EQ(c[6].kind, Kind::kDrag);
    EXPECT_EQ(c[6].from, ke::Vec2(1, 2));
    EXPECT_EQ(c[6].to, ke::Vec2(3, 4));
    EXPECT_DOUBLE_EQ(c[6].seconds, 0.5);
    EXPECT_EQ(c[7].kind, Kind::kTapNode);
    // A '#' joined to a word belongs to the word, while the '#' followed by a space starts a
    // comment. So "node_start/#101   # the equip button" leaves just the selector, without
    // trailing blanks.
    EXPECT_EQ(c[7].text, "node_start/#101");
    EXPECT_EQ(c[8].kind, Kind::kTapItem);
    EXPECT_EQ(c[8].text, "list_mini_game");
    EXPECT_EQ(c[8].count, 2);
    EXPECT_EQ(c[9].kind, Kind::kShot);
    EXPECT_EQ(c[9].text, "03-menu.v2");
    EXPECT_EQ(c[10].kind, Kind::kBackground);
    EXPECT_EQ(c[11].kind, Kind::kForeground);
    EXPECT_EQ(c[12].kind, Kind::kExpect);
    // Blanks around the text are dropped, here the three spaces after the command and the final
    // tab, but the double space and the '#' inside it are kept.
    EXPECT_EQ(c[12].text, "presenting .... [101]  # kept: expect takes the rest of the line");
    EXPECT_EQ(c[13].kind, Kind::kExpectNode);
    EXPECT_EQ(c[13].text, "#-1");
    EXPECT_EQ(c[14].kind, Kind::kDragNode);
    EXPECT_EQ(c[14].text, "list_mini_game");
    // The selector goes to text and the two numbers after it to the field that holds the end point
    // of a plain drag; the fourth argument is the duration.
    EXPECT_EQ(c[14].to, ke::Vec2(-312, 0));
    EXPECT_DOUBLE_EQ(c[14].seconds, 0.5);
    EXPECT_EQ(c[15].kind, Kind::kQuit);
    EXPECT_EQ(c[15].line, 18);
}

// A recording's header says what its launch starts from; every command written reads back the
// same, fractions of a point included.
TEST(Script, ARecordingsHeaderAndItsCommandsReadBack) {
    // Five lines give only two commands: seed and set fill fields of the script itself and take no
    // place in the command list.
    const ParsedScript parsed = parseScript(
        "seed 1766500000\nset IS_MUSIC_ENABLE=false\nset NAME=a b=c\ncancel 383.5 0.1\ntap 1 2\n", "r.ks");
    ASSERT_TRUE(parsed.script) << parsed.error.message;
    EXPECT_EQ(parsed.script->seed, 1766500000.0);
    using Set = std::pair<std::string, std::string>;
    // A set line splits at its first '=', so "NAME=a b=c" has the value "a b=c", with its space
    // and second '=' intact. The pairs stay in the order they were written.
    EXPECT_EQ(parsed.script->sets, (std::vector<Set>{{"IS_MUSIC_ENABLE", "false"}, {"NAME", "a b=c"}}));
    ASSERT_EQ(parsed.script->commands.size(), 2u);
    EXPECT_EQ(parsed.script->commands[0].kind, Kind::kCancel);

    Command command;
    command.kind = Kind::kDrag;
    // Values chosen to be hard to write as text: 1/3 has no finite decimal form, and the very
    // small and very large ones may be written with an exponent, which the parser must then
    // accept.
    command.from = {1.0f / 3, 767.25f};
    command.to = {-0.0001f, 1e7f};
    command.seconds = 0.1 + 0.2;
    const std::string line = formatCommand(command);
    const ParsedScript again = parseScript(line, "r.ks");
    ASSERT_TRUE(again.script) << line << ": " << again.error.message;
    const Command& read = again.script->commands.at(0);
    EXPECT_EQ(read.from, command.from) << line;
    EXPECT_EQ(read.to, command.to) << line;
    // Exact equality matters here. 0.1 + 0.2 is the neighbouring double of 0.3, so
    // EXPECT_DOUBLE_EQ, which allows four steps of difference, would pass even if the last digits
    // were lost in writing.
    EXPECT_EQ(read.seconds, command.seconds) << line;
}

TEST(Script, TheTouchPhasesAtANodeReadTheirSelector) {
    const ParsedScript parsed = parseScript(
        "press-node part_receiver\nmove-node node_dest/part_receiver_dest\nrelease-node #-1\n", "t.ks");
    ASSERT_TRUE(parsed.script) << parsed.error.line << ": " << parsed.error.message;
    const std::vector<Command>& c = parsed.script->commands;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].kind, Kind::kPressNode);
    EXPECT_EQ(c[0].text, "part_receiver");
    EXPECT_EQ(c[1].kind, Kind::kMoveNode);
    EXPECT_EQ(c[1].text, "node_dest/part_receiver_dest");
    EXPECT_EQ(c[2].kind, Kind::kReleaseNode);
    EXPECT_EQ(c[2].text, "#-1");
    // One case for each way to go wrong: no selector, one argument too many, and a selector with
    // an empty part between its slashes.
    for (const char* bad : {"press-node\n", "move-node a b\n", "release-node a//b\n"}) {
        EXPECT_FALSE(parseScript(bad, "t.ks").script) << bad;
    }
}

TEST(Script, AnEmptyScriptHasNoCommands) {
    // Empty input is a valid script, not an error: the parser must return a script whose command
    // list is empty, also for lines holding nothing but blanks or a comment.
    for (const char* text : {"", "\n\n", "# only a comment\n   \t\n"}) {
        const ParsedScript parsed = parseScript(text, "t.ks");
        ASSERT_TRUE(parsed.script) << text;
        EXPECT_TRUE(parsed.script->commands.empty());
    }
}

// One refused script and the error it must give. Lines count from 1, and message is matched as a
// substring, so the rest of the wording may change without breaking the case.
struct BadLine {
    const char* text;
    int line;
    const char* message;  // a part of the message
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, RefuseTheScriptNamingTheLine) {
    const BadLine& bad = GetParam();
    const ParsedScript parsed = parseScript(bad.text, "t.ks");
    EXPECT_FALSE(parsed.script);
    EXPECT_EQ(parsed.error.line, bad.line);
    EXPECT_NE(parsed.error.message.find(bad.message), std::string::npos) << parsed.error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(
        BadLine{"wait 1\ntapp 1 2\n", 2, "unknown command 'tapp'"},
        BadLine{"Wait 1\n", 1, "unknown command 'Wait'"},
        BadLine{"tap 1\n", 1, "tap takes 2 arguments, given 1"}, BadLine{"tap 1 2 3\n", 1, "given 3"},
        BadLine{"quit now\n", 1, "quit takes 0 arguments"},
        BadLine{"tap 1 two\n", 1, "'two' is not a number"},
        BadLine{"tap nan 2\n", 1, "'nan' is not a number"}, BadLine{"move 1e999 2\n", 1, "not a number"},
        BadLine{"tap 1e39 2\n", 1, "too far out"}, BadLine{"wait 0x10\n", 1, "'0x10' is not a number"},
        BadLine{"tap 0x1p3 2\n", 1, "not a number"}, BadLine{"wait +1\n", 1, "'+1' is not a number"},
        BadLine{"wait 1\n\xEF\xBB\xBFwait 1\n", 2, "unknown command"},
        BadLine{"wait -1\n", 1, "seconds must be from 0"}, BadLine{"wait 1e7\n", 1, "seconds must be from 0"},
        BadLine{"drag 0 0 1 1 -0.5\n", 1, "seconds must be from 0"},
        BadLine{"frames 2.5\n", 1, "not a frame count"}, BadLine{"frames -1\n", 1, "not a frame count"},
        BadLine{"frames 1000000000\n", 1, "not a frame count"},
        BadLine{"tap-item list -1\n", 1, "not an item index"},
        BadLine{"tap-item list\n", 1, "tap-item takes 2 arguments"},
        BadLine{"tap-node a//b\n", 1, "not a selector"},
        BadLine{"tap-node #\n", 1, "tap-node takes 1 argument"},  // a lone '#' is a comment
        BadLine{"expect-node #12x\n", 1, "not a selector"}, BadLine{"tap-node node/\n", 1, "not a selector"},
        BadLine{"expect\n", 1, "expect needs the text"},
        BadLine{"seed 1\nseed 2\n", 2, "a script has one seed"},
        BadLine{"seed -3\n", 1, "seed takes one whole"}, BadLine{"seed 1.5\n", 1, "seed takes one whole"},
        BadLine{"set KEY\n", 1, "set takes KEY=VALUE"}, BadLine{"set =1\n", 1, "set takes KEY=VALUE"},
        BadLine{"drag-node list 1 2\n", 1, "drag-node takes 4 arguments"},
        BadLine{"drag-node a//b 1 2 0.5\n", 1, "not a selector"},
        BadLine{"drag-node list 1 2 -1\n", 1, "seconds must be from 0"},
        BadLine{"shot ../escape\n", 1, "not a plain file name"},
        BadLine{"shot sub/menu\n", 1, "not a plain file name"},
        BadLine{"shot .hidden\n", 1, "not a plain file name"},
        BadLine{"\n\n# fine\nshot a b\n", 4, "shot takes 1 argument"}));

// What cannot be written as a C string literal: a NUL inside a line, a shot name too long to be a
// file's name.
TEST(Script, ANulByteOrAnOverlongShotNameIsRefusedUpFront) {
    using namespace std::string_literals;
    // The text is a std::string built with the s suffix, which keeps the literal's full length; a
    // plain char pointer would end at the NUL and the parser would never see it.
    const struct {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"wait 1\nwait 2\0 # hidden\n"s, 2, "a NUL byte in the line"},
        {"shot a\0b\n"s, 1, "a NUL byte in the line"},
        {"shot " + std::string(5000, 'a') + "\n", 1, "at most 200 characters"},
    };
    for (const auto& c : cases) {
        const ParsedScript parsed = parseScript(c.text, "t.ks");
        EXPECT_FALSE(parsed.script) << c.message;
        EXPECT_EQ(parsed.error.line, c.line) << c.message;
        EXPECT_NE(parsed.error.message.find(c.message), std::string::npos) << parsed.error.message;
    }
    // The limit itself is allowed: 200 characters pass, so a change from "at most" to "less than"
    // fails here.
    EXPECT_TRUE(parseScript("shot " + std::string(200, 'a') + "\n", "t.ks").script);
}

// An editor that marks the text as UTF-8 puts a byte-order mark before the first command.
TEST(Script, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
    // The mark is three bytes, EF BB BF. Left in place they would become part of the first word,
    // and "wait" would be an unknown command.
    const ParsedScript parsed = parseScript("\xEF\xBB\xBFwait 1\nshot menu\n", "t.ks");
    ASSERT_TRUE(parsed.script) << parsed.error.message;
    ASSERT_EQ(parsed.script->commands.size(), 2u);
    EXPECT_EQ(parsed.script->commands[0].kind, Kind::kWait);
    EXPECT_DOUBLE_EQ(parsed.script->commands[0].seconds, 1);
}

// "expect   # " is accepted: the text after expect is taken as written.
TEST(Script, ExpectKeepsAHashAsText) {
    // The trailing space is trimmed and the '#' stays, so the text is not empty and the "expect
    // needs the text" error does not apply.
    const ParsedScript parsed = parseScript("expect   # \n", "t.ks");
    ASSERT_TRUE(parsed.script);
    EXPECT_EQ(parsed.script->commands.at(0).text, "#");
}

// The rule applies to the name alone, without touching the disk. Dots are fine inside a name but
// not at its start, which also rules out "." and ".."; both kinds of slash and the space are
// refused.
TEST(Script, ShotNamesStayInTheirFolder) {
    for (const char* good : {"menu", "03-menu", "a.b_c-1"}) {
        EXPECT_TRUE(isPlainShotName(good)) << good;
    }
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/abs", "a\\b", "a b", ".x"}) {
        EXPECT_FALSE(isPlainShotName(bad)) << bad;
    }
}

}  // namespace
}  // namespace desktop
