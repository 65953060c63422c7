#pragma once
// Calls of static Java methods on the app's host side (advertisements, rating, store pages,
// analytics). The game never waits for an answer: every call returns at once, and a call that
// cannot be made (no Java VM, a missing class or method, arguments that do not fit the signature)
// logs one line and does nothing else. A class path or method name that is not valid UTF-8, or
// holds a NUL or a character beyond U+FFFF, is such a call: it never reaches the VM.
//
// The engine knows no Java VM: the platform installs the host that reaches one (platform/jvm: the
// app's VM on Android, an embedded one on the desktop and in the host tests). Without a host every
// call is such a logged no-op.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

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

// What reaches the Java side: the platform's link to a VM.
class JavaHost {
  public:
    // What became of one call: made or not (and why not), and what the method threw, if anything.
    struct Outcome {
        bool called = false;
        std::string fault;   // why nothing was called, as the log line says it
        std::string thrown;  // the exception the method threw; empty when none
    };

    virtual ~JavaHost() = default;
    // Calls the public static void method. The bridge has checked the signature: a void method
    // whose parameters are Strings and ints that match args one for one.
    virtual Outcome callStaticVoid(std::string_view classPath, std::string_view method,
                                   std::string_view signature, std::span<const JavaArg> args) = 0;
};

class JavaBridge {
  public:
    using Observer = std::function<void(const JavaCall&)>;

    static JavaBridge& get();

    // Installs the host calls go to; null: none, every call a logged no-op. Not owned: the
    // platform's host lives as long as the process.
    void setHost(JavaHost* host) { host_ = host; }
    bool hasVM() const { return host_ != nullptr; }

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
    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    JavaBridge() = default;
    JavaHost* host_ = nullptr;
    Observer observer_;
};

}  // namespace ke
