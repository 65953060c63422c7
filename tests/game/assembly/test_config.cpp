// The assemble file: which entries make the walk, which are skipped, which files cannot be used,
// and how the walk is handed out one step at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assembly/AssembleConfig.h"
#include "tests/game/assembly/assembly_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using ConfigTest = AssemblyFixture;

// The body is joined in as it stands, without escaping, so it must already be valid markup.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

std::string stepEntry(const std::string& name) {
    return "<dict><key>name</key><string>" + name + "</string></dict>";
}

TEST_F(ConfigTest, AFileWithOneStepHandsItOutOnceAndThenNothing) {
    const std::string file = writeFile(
        "one.xml",
        plist("<dict><key>preview_layer</key><string>p.csb</string><key>assemble_layer</key><array>" +
              stepEntry("s1.csb") + "</array></dict>"));
    // This test writes neither p.csb nor s1.csb, so the configuration has to load from the names
    // alone, without opening the files they stand for.
    auto config = AssembleConfig::initConfig(file.c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getPreview(), "p.csb");
    EXPECT_EQ(config->getCurStepIndex(), 0);
    ASSERT_TRUE(config->hasMoreStep());
    // getNextStep hands out the step at the current index and then moves on: index 0 gives s1.csb
    // and becomes 1.
    EXPECT_STREQ(config->getNextStep(), "s1.csb");
    EXPECT_EQ(config->getCurStepIndex(), 1);
    EXPECT_FALSE(config->hasMoreStep());
    // Past the end the answer is null and the index stays at 1, so asking again does not push it
    // beyond the number of steps.
    EXPECT_EQ(config->getNextStep(), nullptr);
    EXPECT_EQ(config->getCurStepIndex(), 1);
}

TEST_F(ConfigTest, EntriesWithoutAUsableNameAreSkippedAndTheOthersKeepTheirOrder) {
    // Three entries cannot be used: an empty dictionary, a plain string and a dictionary with no
    // name key. The steps also come before the preview and an unknown key follows, so neither key
    // order nor extra keys may matter.
    const std::string file =
        writeFile("skips.xml",
                  plist("<dict><key>assemble_layer</key><array>" + stepEntry("first.csb") + "<dict/>" +
                        "<string>not a dict</string><dict><key>title</key><string>no name</string></dict>" +
                        stepEntry("third.csb") + "</array><key>preview_layer</key><string>p.csb</string>" +
                        "<key>other</key><integer>7</integer></dict>"));
    auto config = AssembleConfig::initConfig(file.c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->getStep(), nullptr);
    // Skipped entries leave no gaps: third.csb, the fifth entry in the array, becomes the second
    // step.
    EXPECT_THAT(*config->getStep(), ElementsAre("first.csb", "third.csb"));
    EXPECT_TRUE(harness.log().contains("skipped"));
}

// A usable file needs a dictionary at its root, a preview and at least one named step; the cases
// each break one of these or give no readable list at all.
TEST_F(ConfigTest, FilesThatCannotBeUsedGiveNoConfigurationAndSaySoNamingTheFile) {
    const struct {
        const char* what;
        std::string text;  // empty: the file is not there
    } cases[] = {
        {"missing", ""},
        {"not a property list", "this is not xml"},
        {"empty dictionary", plist("<dict/>")},
        {"only the preview", plist("<dict><key>preview_layer</key><string>p.csb</string></dict>")},
        {"only the steps",
         plist("<dict><key>assemble_layer</key><array>" + stepEntry("s.csb") + "</array></dict>")},
        {"no step at all",
         plist(
             "<dict><key>preview_layer</key><string>p.csb</string><key>assemble_layer</key><array/></dict>")},
        {"no step with a name",
         plist("<dict><key>preview_layer</key><string>p.csb</string><key>assemble_layer</key>"
               "<array><dict/><dict/></array></dict>")},
        {"a root that is a list", plist("<array>" + stepEntry("s.csb") + "</array>")},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Together with a new file name for each case, such as bad0.xml and then bad1.xml, this
        // makes sure the line found below was logged by the current case.
        harness.log().clear();
        const std::string name = "bad" + std::to_string(index++) + ".xml";
        const std::string file = c.text.empty() ? folder() + "/" + name : writeFile(name, c.text);
        EXPECT_EQ(AssembleConfig::initConfig(file.c_str()), nullptr);
        EXPECT_TRUE(harness.log().contains(name)) << "no line names " << name;
    }
    // With no path there is no file to name, so only the null result is checked.
    EXPECT_EQ(AssembleConfig::initConfig(nullptr), nullptr);
    EXPECT_EQ(AssembleConfig::initConfig(""), nullptr);
}

TEST_F(ConfigTest, TheFileTheConfigurationNamesWalksThePreviewAndThreeSteps) {
    // Must run before getAssembleXml, which supplies the path of the file under test.
    TovikManager::getInstance()->init();
    auto config = AssembleConfig::initConfig(TovikManager::getInstance()->getAssembleXml().c_str());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getPreview(), "assemble/assemble_preview.csb");
    std::vector<std::string> steps;
    // hasMoreStep has to be asked first: getNextStep returns null after the last step, and a
    // std::string must not be built from null.
    while (config->hasMoreStep()) {
        steps.emplace_back(config->getNextStep());
        // The index equals the number of steps handed out so far, so it reads 1, 2 and 3 over this
        // walk.
        EXPECT_EQ(config->getCurStepIndex(), static_cast<int>(steps.size()));
    }
    EXPECT_THAT(steps, ElementsAreArray({"assemble/assemble_step_1.csb", "assemble/assemble_step_2.csb",
                                         "assemble/assemble_step_3.csb"}));
}

}  // namespace
