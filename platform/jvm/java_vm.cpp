#include "platform/jvm/java_vm.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/services/java_bridge.h"
#include "engine/services/utf16.h"

namespace jvm {
namespace {

using ke::log;

// Enough for any host method; the arguments are built on the stack.
constexpr size_t kMaxArguments = 16;

// The VM and the methods looked up so far.
struct VmState {
    struct Method {
        jclass owner = nullptr;  // a global reference
        jmethodID id = nullptr;
    };

    JavaVM* vm = nullptr;
    jobject classLoader = nullptr;  // a global reference; finds the app's classes from any thread
    jmethodID loadClass = nullptr;
    std::unordered_map<std::string, Method> methods;
    std::string key;  // reused to look methods up without a fresh allocation per call
};

VmState& state() {
    // Never destroyed: the VM outlives every static object that could still make a call.
    static VmState* held = new VmState();
    return *held;
}

JNIEnv* envOf(JavaVM* vm) {
    if (!vm) {
        return nullptr;
    }
    void* env = nullptr;
    const jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (status == JNI_EDETACHED &&
        vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    return nullptr;
}

void clearException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

std::string toUtf8(JNIEnv* env, jstring text) {
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    return ke::utf16ToUtf8(units);
}

// The pending exception's toString(), cleared.
std::string takeException(JNIEnv* env) {
    jthrowable error = env->ExceptionOccurred();
    env->ExceptionClear();
    if (!error) {
        return "an exception";
    }
    std::string described = "an exception";
    jclass object = env->FindClass("java/lang/Object");
    jmethodID toString = object ? env->GetMethodID(object, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto text = static_cast<jstring>(env->CallObjectMethod(error, toString));
        if (!env->ExceptionCheck() && text) {
            described = toUtf8(env, text);
        }
        clearException(env);
        if (text) {
            env->DeleteLocalRef(text);
        }
    }
    clearException(env);
    if (object) {
        env->DeleteLocalRef(object);
    }
    env->DeleteLocalRef(error);
    return described;
}

// Keeps the calling thread's class loader: on Android only the app's main thread can see the
// app's classes through FindClass.
void keepClassLoader(VmState& state, JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    jclass loader = env->FindClass("java/lang/ClassLoader");
    jmethodID current =
        thread ? env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;") : nullptr;
    jmethodID getLoader =
        thread ? env->GetMethodID(thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jmethodID loadClass =
        loader ? env->GetMethodID(loader, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    clearException(env);
    if (current && getLoader && loadClass) {
        jobject me = env->CallStaticObjectMethod(thread, current);
        clearException(env);
        jobject found = me ? env->CallObjectMethod(me, getLoader) : nullptr;
        clearException(env);
        if (found) {
            state.classLoader = env->NewGlobalRef(found);
            state.loadClass = loadClass;
            env->DeleteLocalRef(found);
        }
        if (me) {
            env->DeleteLocalRef(me);
        }
    }
    if (thread) {
        env->DeleteLocalRef(thread);
    }
    if (loader) {
        env->DeleteLocalRef(loader);
    }
}

void forgetVM(VmState& state) {
    if (JNIEnv* env = envOf(state.vm)) {
        for (auto& [key, method] : state.methods) {
            env->DeleteGlobalRef(method.owner);
        }
        if (state.classLoader) {
            env->DeleteGlobalRef(state.classLoader);
        }
    }
    state.methods.clear();
    state.classLoader = nullptr;
    state.loadClass = nullptr;
    state.vm = nullptr;
}

// A local reference to the class, or null (nothing pending).
jclass findClass(VmState& state, JNIEnv* env, const std::string& classPath) {
    if (jclass found = env->FindClass(classPath.c_str())) {
        return found;
    }
    clearException(env);
    if (!state.classLoader) {
        return nullptr;
    }
    std::string dotted = classPath;
    for (char& c : dotted) {
        c = c == '/' ? '.' : c;
    }
    jstring name = env->NewStringUTF(dotted.c_str());  // a class path is plain ASCII
    jobject found = name ? env->CallObjectMethod(state.classLoader, state.loadClass, name) : nullptr;
    clearException(env);
    if (name) {
        env->DeleteLocalRef(name);
    }
    return static_cast<jclass>(found);
}

// Whether a class path or method name can go to the VM as it is. The VM takes names in a modified
// UTF-8 that is the same bytes only for valid UTF-8 without NUL and without characters beyond
// U+FFFF; anything else it misreads, or (with its checks on, as on Android's debug builds) aborts on.
bool isVMName(std::string_view name) {
    const bool plain = std::none_of(name.begin(), name.end(),
                                    [](char c) { return c == '\0' || static_cast<uint8_t>(c) >= 0xF0; });
    return plain && ke::utf16ToUtf8(ke::utf8ToUtf16(name)) == name;
}

std::vector<std::string> libraryCandidates() {
    std::vector<std::string> candidates;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) {
        candidates.push_back(std::string(home) + "/lib/server/libjvm.so");
    }
    candidates.push_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
    candidates.push_back("/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so");
    return candidates;
}

// The bridge's way into the VM.
class JniHost final : public ke::JavaHost {
  public:
    Outcome callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                           std::span<const ke::JavaArg> args) override;
};

JniHost& host() {
    static JniHost* held = new JniHost();
    return *held;
}

void adoptVM(JavaVM* vm) {
    VmState& held = state();
    forgetVM(held);
    held.vm = vm;
    if (JNIEnv* env = envOf(vm)) {
        keepClassLoader(held, env);
    }
    ke::JavaBridge::get().setHost(vm ? &host() : nullptr);
}

JniHost::Outcome JniHost::callStaticVoid(std::string_view classPath, std::string_view method,
                                         std::string_view signature, std::span<const ke::JavaArg> args) {
    VmState& state = jvm::state();
    const auto skip = [](std::string fault) { return Outcome{false, std::move(fault), {}}; };
    JNIEnv* env = envOf(state.vm);
    if (!env) {
        return skip(state.vm ? "this thread cannot join the Java VM" : "no Java VM");
    }

    state.key.assign(classPath);
    state.key += '.';
    state.key += method;
    state.key += signature;
    auto found = state.methods.find(state.key);
    if (found == state.methods.end()) {
        if (!isVMName(classPath) || !isVMName(method)) {
            return skip(
                "not a name the Java VM can take (invalid UTF-8, a NUL or a character beyond "
                "U+FFFF)");
        }
        jclass owner = findClass(state, env, std::string(classPath));
        if (!owner) {
            return skip("no such class");
        }
        jmethodID id =
            env->GetStaticMethodID(owner, std::string(method).c_str(), std::string(signature).c_str());
        if (!id) {
            clearException(env);
            env->DeleteLocalRef(owner);
            return skip("no such static method");
        }
        VmState::Method looked{static_cast<jclass>(env->NewGlobalRef(owner)), id};
        env->DeleteLocalRef(owner);
        found = state.methods.emplace(state.key, looked).first;
    }

    const size_t count = args.size();
    std::array<jvalue, kMaxArguments> values{};
    std::array<jstring, kMaxArguments> texts{};
    size_t made = 0;
    bool ready = true;
    for (size_t i = 0; i < count && ready; ++i) {
        if (!args[i].isText()) {
            values[i].i = args[i].getNumber();
            continue;
        }
        // Built as UTF-16 here: the VM's own UTF-8 entry point takes a modified form that breaks
        // characters beyond the Basic Multilingual Plane and trusts its input blindly.
        const std::u16string units = ke::utf8ToUtf16(args[i].getText());
        jstring text =
            env->NewString(reinterpret_cast<const jchar*>(units.c_str()), static_cast<jsize>(units.size()));
        if (!text) {
            ready = false;
            break;
        }
        texts[made++] = text;
        values[i].l = text;
    }
    if (ready) {
        env->CallStaticVoidMethodA(found->second.owner, found->second.id, values.data());
    }
    std::string thrown;
    if (env->ExceptionCheck()) {
        thrown = takeException(env);
    }
    for (size_t i = 0; i < made; ++i) {
        env->DeleteLocalRef(texts[i]);
    }
    if (!ready) {
        return skip("the Java VM could not make a String (" + thrown + ")");
    }
    return Outcome{true, {}, std::move(thrown)};
}

}  // namespace

void useJavaVM(JavaVM* vm) {
    adoptVM(vm);
}

bool startEmbeddedVM(const std::vector<std::string>& classPath, const std::vector<std::string>& extra) {
    if (state().vm) {
        return true;
    }
    using CreateVM = jint (*)(JavaVM**, void**, void*);
    using CreatedVMs = jint (*)(JavaVM**, jsize, jsize*);
    std::string tried;
    for (const std::string& candidate : libraryCandidates()) {
        // The library stays loaded for the life of the process, as the VM does.
        void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            tried += tried.empty() ? candidate : ", " + candidate;
            continue;
        }
        auto create = reinterpret_cast<CreateVM>(::dlsym(library, "JNI_CreateJavaVM"));
        auto created = reinterpret_cast<CreatedVMs>(::dlsym(library, "JNI_GetCreatedJavaVMs"));
        if (!create || !created) {
            log("java: %s is not a Java VM library; host calls do nothing", candidate.c_str());
            return false;
        }
        JavaVM* vm = nullptr;
        jsize count = 0;
        if (created(&vm, 1, &count) == JNI_OK && count > 0) {
            adoptVM(vm);
            return true;
        }
        std::string joined = "-Djava.class.path=";
        for (size_t i = 0; i < classPath.size(); ++i) {
            joined += (i ? ":" : "") + classPath[i];
        }
        // -Xrs leaves SIGINT and SIGTERM to the game; the host classes need no window system.
        std::vector<std::string> options = {joined, "-Xrs", "-Djava.awt.headless=true", "-XX:+UseSerialGC"};
        options.insert(options.end(), extra.begin(), extra.end());
        std::vector<JavaVMOption> vmOptions(options.size());
        for (size_t i = 0; i < options.size(); ++i) {
            vmOptions[i].optionString = options[i].data();
            vmOptions[i].extraInfo = nullptr;
        }
        JavaVMInitArgs arguments{};
        arguments.version = JNI_VERSION_1_8;
        arguments.nOptions = static_cast<jint>(vmOptions.size());
        arguments.options = vmOptions.data();
        arguments.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        const jint status = create(&vm, reinterpret_cast<void**>(&env), &arguments);
        if (status != JNI_OK) {
            log("java: the Java VM in %s did not start (error %d); host calls do nothing", candidate.c_str(),
                static_cast<int>(status));
            return false;
        }
        adoptVM(vm);
        return true;
    }
    log("java: no Java VM found (looked for %s); host calls do nothing", tried.c_str());
    return false;
}

JavaVM* getJavaVM() {
    return state().vm;
}

JNIEnv* getJavaEnv() {
    return envOf(getJavaVM());
}

}  // namespace jvm
