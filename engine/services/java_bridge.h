#pragma once
// Calls of static Java methods on the app's host side (advertisements, rating, store pages,
// analytics). The game never waits for an answer: every call returns at once, and a call that
// cannot be made (no Java VM, a missing class or method, arguments that do not fit the signature)
// logs one line and does nothing else. A class path or method name that is not valid UTF-8, or
// holds a NUL or a character beyond U+FFFF, is such a call: it never reaches the VM.
//
// Android hands the bridge the app's VM (engine/services/java_vm.h); the desktop and the tests
// start an embedded one. This header knows nothing of JNI, so the game can include it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ke {

// One argument of a host call: a UTF-8 text (passed as java.lang.String) or an int. It only
// points at the caller's text, which must live for the call.
class JavaArg {
  public:
    JavaArg(const char* text) : text_(text ? text : ""), isText_(true) {}
    JavaArg(std::string_view text) : text_(text), isText_(true) {}
    JavaArg(const std::string& text) : text_(text), isText_(true) {}
    JavaArg(int number) : number_(number) {}

    bool isText() const { return isText_; }
    std::string_view getText() const { return text_; }
    int32_t getNumber() const { return number_; }

  private:
    std::string_view text_;
    int32_t number_ = 0;
    bool isText_ = false;
};

// What the observer is told of each call.
struct JavaCall {
    std::string_view classPath;  // "com/tovikgames/brasketh/quarlton/AppActivity"
    std::string_view method;
    std::string_view signature;
    std::span<const JavaArg> args;
    bool delivered = false;  // whether the Java method was called
};

class JavaBridge {
  public:
    using Observer = std::function<void(const JavaCall&)>;

    static JavaBridge& get();
    ~JavaBridge();

    // Starts a Java VM inside this process with the jars on its class path, looking for the JDK
    // at $JAVA_HOME, /usr/lib/jvm/default-java and /usr/lib/jvm/java-17-openjdk-amd64. A process
    // has at most one VM: once one is up this only returns true. False (one log line) when no VM
    // can be started; every host call is then a logged no-op.
    // options are handed to the VM as they are (e.g. "-Xcheck:jni", "-Xmx64m").
    bool startEmbeddedVM(const std::vector<std::string>& classPath,
                         const std::vector<std::string>& options = {});
    bool hasVM() const;

    // Calls the public static void method of classPath (slashes: "com/example/Host") named method
    // with the JNI signature, e.g. "(Ljava/lang/String;I)V". Texts and ints are the only argument
    // kinds; they must match the signature one for one. Returns whether the method was called.
    template <class... Args>
    bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                        const Args&... args) {
        const std::array<JavaArg, sizeof...(Args)> list{JavaArg(args)...};
        return callStaticVoidWith(classPath, method, signature, list);
    }
    bool callStaticVoidWith(std::string_view classPath, std::string_view method, std::string_view signature,
                            std::span<const JavaArg> args);

    // Told of every call, made or not (the desktop transcript). The call's texts live only while
    // the observer runs.
    void setObserver(Observer observer);

    struct State;  // the VM and the methods looked up so far (java_bridge.cpp)

  private:
    friend struct JavaBridgeAccess;
    JavaBridge();
    std::unique_ptr<State> state_;
};

}  // namespace ke
