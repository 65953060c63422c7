/*
 * Checks how XML property lists become Values, and that a bad file gives an empty result and a log
 * line in place of a failure the caller must handle. The fixture points the shared Files object at
 * a temporary folder, tests write a file there, and readPlistMap or readPlistVector finds it by
 * its bare name. LogCapture collects what a read logs, and the expected lines carry the file's
 * name and line number, which depend on the three header lines that plist() puts before its body.
 * The last test calls parsePlist directly on text in memory.
 */
#include "engine/services/plist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "tests/support/temp_folder.h"

namespace ke {
namespace {

class PlistTest : public ::testing::Test {
  protected:
    // Files is shared by the whole process, so its root and search paths are saved here and put
    // back in TearDown. That happens before folder_ is destroyed, so the root does not go on
    // naming a removed folder.
    void SetUp() override {
        savedRoot_ = Files::get().getRoot();
        savedPaths_ = Files::get().getSearchPaths();
        Files::get().setRoot(folder_.path());
        Files::get().setSearchPaths({"res"});
    }
    void TearDown() override {
        Files::get().setRoot(savedRoot_);
        Files::get().setSearchPaths(savedPaths_);
    }

    // Writes below res, the one search path set above, which lets the tests read the file by name
    // alone.
    void write(const std::string& name, const std::string& xml) { folder_.write("res/" + name, xml); }

    testing::TempFolder folder_;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Covers the points where a reader could lose something: entities, CDATA, outer spaces, characters
// beyond ASCII in keys and texts, and empty containers. Dates and data stay as the text they were
// written in.
TEST_F(PlistTest, ReadsEveryTypeIntoValues) {
    write("all.plist", plist(R"(<dict>
    <key>text</key><string>Tovik &amp; &lt;friends&gt; — ünïcødé 🎯</string>
    <key>spaces</key><string>  two spaces  </string>
    <key>empty</key><string/>
    <key>cdata</key><string><![CDATA[<b>bold</b>]]></string>
    <key>count</key><integer>-17</integer>
    <key>big</key><integer>9007199254740993</integer>
    <key>ratio</key><real>0.75</real>
    <key>exponent</key><real>-1.5E3</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2014-05-01T10:00:00Z</date>
    <key>blob</key><data>SGVsbG8=</data>
    <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
    <key>nested</key><dict><key>assemble_xml</key><string>assemble/ak.xml</string></dict>
    <key>minigames/game_logo.png</key><true/>
    <key>say &quot;hi&quot; &lt;b&gt; 'ünï' 🎯</key><string>awkward key</string>
    </dict>)"));

    const ValueMap map = readPlistMap("all.plist");
    // The value of "big" is 2^53 + 1, which a double cannot hold exactly, so it is right only if
    // integers are not read by way of a double.
    const ValueMap expected{
        {"text", Value("Tovik & <friends> — ünïcødé 🎯")},
        {"spaces", Value("  two spaces  ")},
        {"empty", Value("")},
        {"cdata", Value("<b>bold</b>")},
        {"count", Value(-17)},
        {"big", Value(int64_t{9007199254740993})},
        {"ratio", Value(0.75)},
        {"exponent", Value(-1500.0)},
        {"on", Value(true)},
        {"off", Value(false)},
        {"when", Value("2014-05-01T10:00:00Z")},
        {"blob", Value("SGVsbG8=")},
        {"list", Value(ValueVector{Value(1), Value("two"), Value(ValueVector{}), Value(ValueMap{})})},
        {"nested", Value(ValueMap{{"assemble_xml", Value("assemble/ak.xml")}})},
        {"minigames/game_logo.png", Value(true)},
        {"say \"hi\" <b> 'ünï' 🎯", Value("awkward key")},
    };
    EXPECT_EQ(Value(map), Value(expected));
}

TEST_F(PlistTest, ReadsAnArrayRootAndWindowsLineEnds) {
    // The carriage returns stand between elements and must count as blank space, not as stray text
    // in the array.
    write("list.plist", plist("<array>\r\n<dict><key>type</key><integer>1</integer></dict>\r\n"
                              "<dict><key>type</key><integer>4</integer></dict>\r\n</array>"));
    const ValueVector list = readPlistVector("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asValueMap().at("type").asInt(), 4);
}

TEST_F(PlistTest, ALaterDuplicateKeyWins) {
    write("twice.plist",
          plist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"));
    // A repeated key is no fault: the file is still read and the second value, 2, replaces the
    // first.
    EXPECT_EQ(readPlistMap("twice.plist").at("a").asInt(), 2);
}

TEST_F(PlistTest, AnIntegerBeyondRangeIsHeldAtItsBoundWithALogLine) {
    write("huge.plist",
          plist("<dict>\n<key>n</key>\n<integer>123456789012345678901234567890</integer></dict>"));
    LogCapture capture;
    const ValueMap map = readPlistMap("huge.plist");
    EXPECT_EQ(map.at("n").asInt64(), INT64_MAX);
    // The 32-bit reading is held at its own bound too; simply cutting INT64_MAX down to 32 bits
    // would give -1.
    EXPECT_EQ(map.at("n").asInt(), INT32_MAX);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(
        capture.lines()[0].rfind("huge.plist:6: integer 123456789012345678901234567890 is out of range", 0),
        0u)
        << capture.lines()[0];
}

TEST_F(PlistTest, ARealBeyondRangeIsReadAsInfinityOrZeroWithALogLine) {
    struct Case {
        const char* text;
        double read;
        const char* shown;
    };
    // Covers overflow in both directions and a number too small for a double, which goes to 0 and
    // is logged just the same.
    const Case cases[] = {
        {"1e999", HUGE_VAL, "inf"},
        {"-1e999", -HUGE_VAL, "-inf"},
        {"1e-999", 0.0, "0"},
    };
    for (const Case& c : cases) {
        write("huge.plist", plist(std::string("<dict>\n<key>r</key>\n<real>") + c.text + "</real></dict>"));
        LogCapture capture;
        const ValueMap map = readPlistMap("huge.plist");
        EXPECT_EQ(map.at("r").asDouble(), c.read) << c.text;
        EXPECT_EQ(capture.lines(), std::vector<std::string>{std::string("huge.plist:6: real ") + c.text +
                                                            " is out of range; read as " + c.shown});
    }
}

// Every broken file reads as empty, and one line names the file, the line and the fault.
TEST_F(PlistTest, ABrokenFileReadsAsEmptyWithOneLineNamingItsLineAndFault) {
    struct Case {
        const char* what;
        std::string xml;
        std::string line;  // the start of the one log line
    };
    std::string nested;
    for (int i = 0; i < 300; ++i) {
        nested = "<array>" + nested + "</array>";
    }
    const std::string whole = plist("<dict><key>a</key><string>cut</string></dict>");
    const Case cases[] = {
        {"not xml", "this is no xml", "bad.plist:1: malformed property list: "},
        {"empty file", "", "bad.plist:1: malformed property list: "},
        {"truncated", whole.substr(0, whole.find("cut") + 3), "bad.plist:4: malformed property list: "},
        {"unclosed element", "<plist>\n<dict>\n<key>a</key>\n</plist>",
         "bad.plist:4: malformed property list: "},
        {"binary", std::string("bplist00\xd1\x01\x02", 11), "bad.plist:1: malformed property list: binary"},
        {"other root element", "<?xml version=\"1.0\"?>\n<html/>",
         "bad.plist:2: malformed property list: the root"},
        {"no value", plist(""), "bad.plist:3: malformed property list: <plist> holds no value"},
        {"two values", plist("<dict/>\n<dict/>"),
         "bad.plist:5: malformed property list: more than one value"},
        {"unknown element", plist("<dict>\n<key>a</key>\n<float>1</float></dict>"),
         "bad.plist:6: malformed property list: unknown element <float>"},
        {"key without value", plist("<dict>\n<key>a</key>\n<key>b</key><true/></dict>"),
         "bad.plist:6: malformed property list: key \"a\" has no value"},
        {"last key without value", plist("<dict><key>a</key></dict>"),
         "bad.plist:4: malformed property list: key \"a\" has no value"},
        {"value without key", plist("<dict>\n<string>a</string></dict>"),
         "bad.plist:5: malformed property list: <string> where a <key> belongs"},
        {"stray text", plist("<dict>stray<key>a</key><true/></dict>"),
         "bad.plist:4: malformed property list: text"},
        {"element inside a string", plist("<dict><key>a</key><string>x<b/>y</string></dict>"),
         "bad.plist:4: malformed property list: <string> holds an element"},
        {"integer not a number", plist("<array>\n<integer>12abc</integer></array>"),
         "bad.plist:5: malformed property list: integer \"12abc\" is not a number"},
        {"empty integer", plist("<array><integer> </integer></array>"),
         "bad.plist:4: malformed property list: integer \"\" is not a number"},
        {"real not a number", plist("<array><real>1.5.5</real></array>"),
         "bad.plist:4: malformed property list: real \"1.5.5\" is not a number"},
        {"nested too deeply", plist(nested), "bad.plist:4: malformed property list: nested too deeply"},
        {"long text is cut short", plist("<array><integer>" + std::string(1000, 'x') + "</integer></array>"),
         "bad.plist:4: malformed property list: integer \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is "
         "not"},
    };
    for (const Case& c : cases) {
        write("bad.plist", c.xml);
        // Made anew in each round, so the two lines counted below come from this case's reads
        // alone.
        LogCapture capture;
        EXPECT_TRUE(readPlistMap("bad.plist").empty()) << c.what;
        // The file is read and reported again for the second call: a failed read is not
        // remembered.
        EXPECT_TRUE(readPlistVector("bad.plist").empty()) << c.what;
        ASSERT_EQ(capture.lines().size(), 2u) << c.what;  // one per read
        EXPECT_EQ(capture.lines()[0].rfind(c.line, 0), 0u) << c.what << ": " << capture.lines()[0];
    }
}

TEST_F(PlistTest, AWronglyRootedOrMissingFileReadsAsEmptyWithOneLine) {
    write("list.plist", plist("<array><integer>1</integer></array>"));
    write("map.plist", plist("<dict/>"));
    LogCapture capture;
    // The XML is sound here and only the kind of root is wrong, so the message differs from that
    // of a malformed file and gives the root's line, 4. A file that is not found has no line to
    // give.
    EXPECT_TRUE(readPlistMap("list.plist").empty());
    EXPECT_TRUE(readPlistVector("map.plist").empty());
    EXPECT_TRUE(readPlistMap("brasketh.xml").empty());
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "list.plist:4: property list root is an array, not a dict",
                                   "map.plist:4: property list root is a dict, not an array",
                                   "brasketh.xml: file not found",
                               }));
}

TEST(PlistParse, ReadsTextHeldInMemoryAndUtf16Files) {
    // The second argument of parsePlist below is just a name for the text; nothing is opened.
    const std::string xml = plist("<dict><key>k</key><string>v</string></dict>");
    EXPECT_EQ(parsePlist(xml, "memory")->asValueMap().at("k").asString(), "v");

    // The text still declares itself as UTF-8, so the reader has to go by the mark at the start
    // and not by the declaration.
    std::string utf16 = "\xff\xfe";  // little-endian mark, then each ASCII character as two bytes
    for (char c : xml) {
        // Low byte first, to agree with the mark: '<' becomes 3C 00.
        utf16 += c;
        utf16 += '\0';
    }
    const std::optional<Value> read = parsePlist(utf16, "utf16");
    // The result is an optional, so it is checked before it is used.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->asValueMap().at("k").asString(), "v");
}

}  // namespace
}  // namespace ke
