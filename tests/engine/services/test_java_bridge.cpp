// The bridge in a process without a Java VM, as the game runs in most tests and with --no-jvm,
// and with a stand-in host where the platform would install its VM.
// The bridge against a real VM is tested in tests/platform/jvm.
#include "engine/services/java_bridge.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/utf16.h"

namespace ke {
namespace {

// The class is named with slashes, as JNI does, and the log lines expected below repeat it in that
// form.
constexpr const char* kHost = "com/tovikgames/brasketh/quarlton/AppActivity";
// Three Strings and an int, returning nothing: the four arguments that the "analytics" calls are
// measured against.
constexpr const char* kAnalytics = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

TEST(JavaBridgeWithoutVM, EveryCallIsALoggedNoOpThatTheObserverStillSees) {
    JavaBridge& bridge = JavaBridge::get();
    // The bridge is one object shared by all tests in the process, so a host left installed by
    // another test would change every result here.
    ASSERT_FALSE(bridge.hasVM());
    std::vector<std::string> seen;
    bridge.setObserver([&](const JavaCall& call) {
        std::string line = std::string(call.method);
        for (const JavaArg& arg : call.args) {
            // Texts are put in quotes and numbers are not, so that the two kinds of argument can
            // be told apart in the expected lines.
            line += ' ' +
                    (arg.isText() ? '"' + std::string(arg.getText()) + '"' : std::to_string(arg.getNumber()));
        }
        seen.push_back(line + (call.delivered ? " delivered" : " dropped"));
    });
    LogCapture capture;
    const std::string label;
    EXPECT_FALSE(bridge.callStaticVoid(kHost, "openRate", "()V"));
    // Mixes a literal, a temporary string, a named string and an int, to show that each converts
    // to a JavaArg of the right kind.
    EXPECT_FALSE(
        bridge.callStaticVoid(kHost, "analytics", kAnalytics, "MAIN", std::string("SETTING"), label, 0));
    // The observer refers to the local seen, while the bridge lives on, so it must be taken out
    // before the test returns.
    bridge.setObserver(nullptr);

    EXPECT_EQ(
        capture.lines(),
        (std::vector<std::string>{
            "java: com/tovikgames/brasketh/quarlton/AppActivity.openRate()V: no Java VM; nothing called",
            "java: com/tovikgames/brasketh/quarlton/AppActivity.analytics(Ljava/lang/String;Ljava/lang/"
            "String;Ljava/lang/String;I)V: no Java VM; nothing called",
        }));
    EXPECT_EQ(seen, (std::vector<std::string>{"openRate dropped",
                                              "analytics \"MAIN\" \"SETTING\" \"\" 0 dropped"}));
}

TEST(JavaBridgeWithoutVM, ArgumentsThatDoNotFitTheSignatureNeverReachTheVM) {
    struct Case {
        const char* what;
        bool called;
        std::string fault;
    };
    // Must stand before the table: the calls are made while cases is being initialised, and their
    // log lines would otherwise be missed.
    LogCapture capture;
    JavaBridge& bridge = JavaBridge::get();
    // A braced list is evaluated from left to right, so log line i belongs to case i. No host is
    // installed here, yet the lines name the misfit and not the absent VM, which shows that the
    // signature is checked first. Arguments are counted from 1: the 5 given after "MAIN" and
    // "SETTING" is argument 3.
    const Case cases[] = {
        {"an address beyond a signature without arguments",
         bridge.callStaticVoid(kHost, "gotoDeveloper", "()V", "https://example.com"),
         "given 1 arguments for a signature that takes 0"},
        {"too few", bridge.callStaticVoid(kHost, "analytics", kAnalytics, "MAIN", "SETTING"),
         "given 2 arguments for a signature that takes 4"},
        {"an int for a text", bridge.callStaticVoid(kHost, "analytics", kAnalytics, "MAIN", "SETTING", 5, 0),
         "argument 3 is an int where the signature takes a String"},
        {"a text for an int",
         bridge.callStaticVoid(kHost, "analytics", kAnalytics, "MAIN", "SETTING", "", "0"),
         "argument 4 is a text where the signature takes an int"},
        {"a result", bridge.callStaticVoid(kHost, "getName", "()Ljava/lang/String;"),
         "only String and int arguments and a void result can be passed"},
        {"another argument kind", bridge.callStaticVoid(kHost, "vibrate", "(J)V", 5),
         "only String and int arguments and a void result can be passed"},
        {"not a signature", bridge.callStaticVoid(kHost, "openRate", "V"),
         "only String and int arguments and a void result can be passed"},
    };
    // Ends the test on a wrong count, as the loop indexes the captured lines by case.
    ASSERT_EQ(capture.lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(cases[i].called) << cases[i].what;
        EXPECT_NE(capture.lines()[i].find(": " + cases[i].fault + "; nothing called"), std::string::npos)
            << cases[i].what << ": " << capture.lines()[i];
    }
}

// The bridge with a host installed, as the platform installs its VM: calls that fit reach the
// host as they were made, the host's refusal becomes the call's one log line, and what the method
// threw is logged after a call that was made.
TEST(JavaBridgeWithAHost, FittingCallsReachTheHostAndItsAnswerIsLoggedAndObserved) {
    // Answers by method name: "missing" is refused with a reason, "throws" is made but reports an
    // exception, and anything else succeeds. Each call that gets this far is noted with its
    // argument count.
    struct FakeHost final : JavaHost {
        Outcome callStaticVoid(std::string_view, std::string_view method, std::string_view,
                               std::span<const JavaArg> args) override {
            calls.push_back(std::string(method) + "/" + std::to_string(args.size()));
            if (method == "missing") {
                return {false, "no such static method", {}};
            }
            return {true, {}, method == "throws" ? "java.lang.IllegalStateException: no" : ""};
        }
        std::vector<std::string> calls;
    } host;
    JavaBridge& bridge = JavaBridge::get();
    bridge.setHost(&host);
    EXPECT_TRUE(bridge.hasVM());
    std::vector<bool> delivered;
    bridge.setObserver([&](const JavaCall& call) { delivered.push_back(call.delivered); });
    LogCapture capture;
    EXPECT_TRUE(bridge.callStaticVoid(kHost, "analytics", kAnalytics, "MAIN", "SETTING", "", 0));
    EXPECT_FALSE(bridge.callStaticVoid(kHost, "missing", "()V"));
    // A Java exception does not turn the call into a failure: it was made, so the result is true
    // and the exception is only logged.
    EXPECT_TRUE(bridge.callStaticVoid(kHost, "throws", "()V"));
    EXPECT_FALSE(bridge.callStaticVoid(kHost, "openRate", "()V", 1));  // never reaches the host
    bridge.setObserver(nullptr);
    // The host is a local of this test, so the bridge has to let go of it before the function
    // ends.
    bridge.setHost(nullptr);
    EXPECT_FALSE(bridge.hasVM());

    EXPECT_EQ(host.calls, (std::vector<std::string>{"analytics/4", "missing/0", "throws/0"}));
    // The observer hears four calls where the host saw three: the misfitting openRate is reported
    // to it as not delivered.
    EXPECT_EQ(delivered, (std::vector<bool>{true, false, true, false}));
    // The analytics call that went well leaves no line; the refusal, the exception and the misfit
    // leave one each.
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[0],
              "java: com/tovikgames/brasketh/quarlton/AppActivity.missing()V: no such static method; nothing "
              "called");
    EXPECT_EQ(capture.lines()[1],
              "java: com/tovikgames/brasketh/quarlton/AppActivity.throws threw "
              "java.lang.IllegalStateException: no");
    EXPECT_NE(capture.lines()[2].find("given 1 arguments for a signature that takes 0"), std::string::npos);
}

TEST(Utf16, EveryCharacterArrivesIntactAndInvalidBytesAreReplaced) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // A sequence that is right as far as it goes but breaks off becomes one U+FFFD: F0 9F 8E
    // before x gives a single mark, and x is kept. Bytes that cannot form a character at all give
    // one mark each: ED A0 80 would be a surrogate and gives three. The strings with a nul are
    // built with an explicit length, which would otherwise stop at it.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "MAIN", u"MAIN"},
        {"two and three bytes", "é—€", u"é—€"},
        {"beyond the basic plane", "🎯𝄞", u"\U0001F3AF\U0001D11E"},
        {"highest character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"cut-off sequence at the end", "ok\xE2\x82", u"ok\uFFFD"},
        {"cut-off sequence before ascii", "\xF0\x9F\x8Ex", u"\uFFFDx"},
        {"over-long slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"over-long three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xF5\xFF", u"\uFFFD\uFFFD"},
        {"modified utf-8 nul", "\xC0\x80", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
    }
    for (const Case& c : cases) {
        // Compares the UTF-16 side, because the broken inputs do not come back as the bytes they
        // were; they come back as encoded U+FFFD. A character beyond the basic plane has to
        // survive as its pair: U+1F3AF is D83C DFAF.
        EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(c.utf16)), c.utf16) << c.what;
    }
    // EF BF BD is U+FFFD in UTF-8, and the x after the surrogate must not be swallowed with it.
    EXPECT_EQ(utf16ToUtf8(u"\xD83Dx"), "\xEF\xBF\xBDx");  // a lone surrogate
}

}  // namespace
}  // namespace ke
