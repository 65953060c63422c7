// The Java bridge against a real JVM started inside the test process. kestrine.hosttest.Recorder
// keeps what each call received; the tests read it back through JNI.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/java_bridge.h"
#include "engine/services/utf16.h"
#include "platform/jvm/java_vm.h"

// The VM keeps its own memory until the process ends; it is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace ke {
namespace {

constexpr const char* kRecorder = "kestrine/hosttest/Recorder";
constexpr const char* kAnalytics = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

// One received argument as the test sees it: null, the exact UTF-16 of a String, or an int.
struct Arrived {
    bool isNull = false;
    std::u16string text;
    int number = 0;
    bool isNumber = false;
    bool operator==(const Arrived&) const = default;
};

std::u16string unitsOf(JNIEnv* env, jstring text) {
    std::u16string units(static_cast<size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return units;
}

// Every call the recorder received since the last take, each as its list of arguments (the first
// is the method's name).
std::vector<std::vector<Arrived>> takeReceived() {
    JNIEnv* env = jvm::getJavaEnv();
    jclass recorder = env->FindClass(kRecorder);
    jmethodID take = env->GetStaticMethodID(recorder, "take", "()[[Ljava/lang/Object;");
    auto calls = static_cast<jobjectArray>(env->CallStaticObjectMethod(recorder, take));
    EXPECT_FALSE(env->ExceptionCheck());  // the VM's checks want every call's exception looked at
    jclass integer = env->FindClass("java/lang/Integer");
    jmethodID intValue = env->GetMethodID(integer, "intValue", "()I");
    std::vector<std::vector<Arrived>> out;
    for (jsize i = 0; i < env->GetArrayLength(calls); ++i) {
        auto call = static_cast<jobjectArray>(env->GetObjectArrayElement(calls, i));
        std::vector<Arrived>& args = out.emplace_back();
        for (jsize j = 0; j < env->GetArrayLength(call); ++j) {
            jobject arg = env->GetObjectArrayElement(call, j);
            Arrived& arrived = args.emplace_back();
            if (!arg) {
                arrived.isNull = true;
            } else if (env->IsInstanceOf(arg, integer)) {
                arrived.isNumber = true;
                arrived.number = env->CallIntMethod(arg, intValue);
                EXPECT_FALSE(env->ExceptionCheck());
            } else {
                arrived.text = unitsOf(env, static_cast<jstring>(arg));
            }
            env->DeleteLocalRef(arg);
        }
        env->DeleteLocalRef(call);
    }
    env->DeleteLocalRef(calls);
    env->DeleteLocalRef(integer);
    env->DeleteLocalRef(recorder);
    return out;
}

Arrived text(std::u16string units) {
    return Arrived{false, std::move(units)};
}
Arrived number(int value) {
    return Arrived{false, {}, value, true};
}

class JavaBridgeJvm : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // -Xcheck:jni makes the VM check every JNI call the bridge makes (pending exceptions, local
        // references left behind, wrong types) and complain on standard output.
        ::testing::internal::CaptureStdout();
        const bool started = jvm::startEmbeddedVM({KE_HOST_TEST_JAR}, {"-Xcheck:jni"});
        const std::string vmSaid = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        EXPECT_EQ(vmSaid.find("WARNING"), std::string::npos) << vmSaid;
    }
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        takeReceived();
    }
    void TearDown() override {
        const std::string vmSaid = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(vmSaid.find("WARNING"), std::string::npos) << vmSaid;
        EXPECT_FALSE(jvm::getJavaEnv()->ExceptionCheck());
    }
};

TEST_F(JavaBridgeJvm, TextsAndIntsArriveInOrderAndAnEmptyTextIsAnEmptyStringNotNull) {
    const std::string empty;
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "analytics", kAnalytics, "SCOREBOARD", "grp.mg1",
                                                 empty, -900));
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V"));
    const auto received = takeReceived();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (std::vector<Arrived>{text(u"analytics"), text(u"SCOREBOARD"), text(u"grp.mg1"),
                                                 text(u""), number(-900)}));
    EXPECT_EQ(received[1], std::vector<Arrived>{text(u"ping")});
}

TEST_F(JavaBridgeJvm, AnyUnicodeTextArrivesIntactAndInvalidBytesAsReplacements) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"beyond the basic plane", "🎯 target 𝄞", u"\U0001F3AF target \U0001D11E"},
        {"accents and dashes", "Gewehr — ünï", u"Gewehr — ünï"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"invalid bytes", "bad\xC0\x80\xFF end\xE2\x82", u"bad\uFFFD\uFFFD\uFFFD end\uFFFD"},
        {"long text", std::string(100000, 'x') + "🎯", std::u16string(100000, u'x') + u"\U0001F3AF"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "text", "(Ljava/lang/String;)V", c.utf8))
            << c.what;
        const auto received = takeReceived();
        ASSERT_EQ(received.size(), 1u) << c.what;
        EXPECT_EQ(received[0].at(1), text(c.expected)) << c.what;
    }
}

TEST_F(JavaBridgeJvm, AMissingClassOrMethodIsALoggedNoOpAndTheNextCallStillWorks) {
    LogCapture capture;
    EXPECT_FALSE(JavaBridge::get().callStaticVoid("kestrine/hosttest/Nobody", "ping", "()V"));
    EXPECT_FALSE(JavaBridge::get().callStaticVoid(kRecorder, "openRate", "()V"));
    EXPECT_FALSE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "(I)V", 1));  // wrong signature
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V"));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "java: kestrine/hosttest/Nobody.ping()V: no such class; nothing called",
                  "java: kestrine/hosttest/Recorder.openRate()V: no such static method; nothing called",
                  "java: kestrine/hosttest/Recorder.ping(I)V: no such static method; nothing called",
              }));
    EXPECT_EQ(takeReceived().size(), 1u);
}

// The VM misreads such names or, with its checks on, aborts the process: they never reach it, and
// a NUL does not cut a name short into another method's.
TEST_F(JavaBridgeJvm, ANameTheVMCannotTakeIsALoggedNoOp) {
    struct Case {
        const char* what;
        std::string_view classPath;
        std::string_view method;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"invalid byte in the class path", "kestrine/hosttest/Rec\xFForder", "ping"},
        {"cut-off sequence in the class path", "kestrine/hosttest/Recorder\xC3", "ping"},
        {"beyond U+FFFF in the class path", "kestrine/hosttest/\U0001F3AF", "ping"},
        {"NUL in the class path", "kestrine/hosttest/Recorder\0zz"sv, "ping"},
        {"invalid byte in the method", kRecorder, "pi\xFFng"},
        {"NUL in the method", kRecorder, "ping\0x"sv},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(JavaBridge::get().callStaticVoid(c.classPath, c.method, "()V")) << c.what;
        ASSERT_EQ(capture.lines().size(), 1u) << c.what;
        EXPECT_NE(capture.lines()[0].find(": not a name the Java VM can take ("), std::string::npos)
            << c.what << ": " << capture.lines()[0];
    }
    EXPECT_TRUE(takeReceived().empty());
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V"));
    EXPECT_EQ(takeReceived().size(), 1u);
}

TEST_F(JavaBridgeJvm, AJavaExceptionIsLoggedAndCleared) {
    LogCapture capture;
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "fail", "()V"));
    EXPECT_FALSE(jvm::getJavaEnv()->ExceptionCheck());
    EXPECT_EQ(
        capture.lines(),
        std::vector<std::string>{
            "java: kestrine/hosttest/Recorder.fail threw java.lang.IllegalStateException: host is busy"});
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V"));
    EXPECT_EQ(takeReceived().size(), 1u);
}

TEST_F(JavaBridgeJvm, ManyCallsFromTheMainThreadLeaveNoLocalReferencesBehind) {
    // This thread never returns to Java, so a reference the bridge forgot would pile up for good;
    // the VM's checks count them and warn (TearDown looks for the warning).
    for (int i = 0; i < 20000; ++i) {
        JavaBridge::get().callStaticVoid(kRecorder, "sink", kAnalytics, "MAIN", "SETTING", "", i);
    }
}

TEST_F(JavaBridgeJvm, TheObserverIsToldOfDeliveredCalls) {
    LogCapture capture;
    std::vector<std::string> seen;
    JavaBridge::get().setObserver([&](const JavaCall& call) {
        seen.push_back(std::string(call.method) + (call.delivered ? " delivered" : " dropped"));
    });
    JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V");
    JavaBridge::get().callStaticVoid(kRecorder, "missing", "()V");
    JavaBridge::get().setObserver(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"ping delivered", "missing dropped"}));
}

TEST_F(JavaBridgeJvm, ASecondStartKeepsTheRunningVM) {
    JavaVM* running = jvm::getJavaVM();
    EXPECT_TRUE(jvm::startEmbeddedVM({"/nonexistent.jar"}));
    EXPECT_EQ(jvm::getJavaVM(), running);
    EXPECT_TRUE(JavaBridge::get().callStaticVoid(kRecorder, "ping", "()V"));
    EXPECT_EQ(takeReceived().size(), 1u);
}

}  // namespace
}  // namespace ke

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // The VM's threads run until the process ends, and the leak checker's exit-time scan cannot
    // stop them (it crashes on them): leave without the exit-time checks. The bridge's own memory
    // is leak-checked by the engine services tests, which run without a VM.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
