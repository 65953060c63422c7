/*
 * Starts the process's Java VM on the host's jar and swaps System.out for a stream that writes
 * into a byte array, which the native side empties when it asks for lines. start checks the jar
 * and the VM first and only then redirects the output. The redirected buffer and its method ids
 * sit in one Capture shared by the whole process. takeLines reads from there, and gives no lines
 * as long as no buffer was caught.
 */
#include "platform/desktop/host.h"

#include <jni.h>
#include <sys/stat.h>

#include "engine/base/log.h"
#include "engine/services/java_bridge.h"
#include "platform/jvm/java_vm.h"

namespace desktop {
namespace {

// buffer is set last, once the redirection has worked, so a non-null buffer means both method ids
// can be used.
struct Capture {
    jobject buffer = nullptr;  // a global reference to the java.io.ByteArrayOutputStream
    jmethodID toByteArray = nullptr;
    jmethodID reset = nullptr;
};

Capture& capture() {
    static Capture held;
    return held;
}

// Most JNI calls may not be made while a Java exception is pending, so this clears it as well as
// reporting it.
bool failed(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    return false;
}

// System.setOut(new PrintStream(buffer, true, "UTF-8")): the host's lines land in buffer.
bool catchOutput(JNIEnv* env) {
    jclass bufferClass = env->FindClass("java/io/ByteArrayOutputStream");
    jclass printClass = env->FindClass("java/io/PrintStream");
    jclass systemClass = env->FindClass("java/lang/System");
    if (failed(env) || !bufferClass || !printClass || !systemClass) {
        return false;
    }
    jmethodID makeBuffer = env->GetMethodID(bufferClass, "<init>", "()V");
    jmethodID makePrint =
        env->GetMethodID(printClass, "<init>", "(Ljava/io/OutputStream;ZLjava/lang/String;)V");
    jmethodID setOut = env->GetStaticMethodID(systemClass, "setOut", "(Ljava/io/PrintStream;)V");
    Capture& held = capture();
    held.toByteArray = env->GetMethodID(bufferClass, "toByteArray", "()[B");
    held.reset = env->GetMethodID(bufferClass, "reset", "()V");
    if (failed(env) || !makeBuffer || !makePrint || !setOut || !held.toByteArray || !held.reset) {
        return false;
    }
    jobject buffer = env->NewObject(bufferClass, makeBuffer);
    jstring encoding = env->NewStringUTF("UTF-8");
    jobject stream =
        buffer && encoding ? env->NewObject(printClass, makePrint, buffer, JNI_TRUE, encoding) : nullptr;
    // JNI_TRUE above turns on the PrintStream's automatic flush, so a println reaches the buffer
    // without the host flushing.
    if (stream) {
        env->CallStaticVoidMethod(systemClass, setOut, stream);
    }
    const bool ok = stream && !failed(env);
    if (ok) {
        // The local reference is deleted just below; the global one keeps the buffer reachable for
        // later calls of takeLines.
        held.buffer = env->NewGlobalRef(buffer);
    }
    for (jobject local :
         {static_cast<jobject>(bufferClass), static_cast<jobject>(printClass),
          static_cast<jobject>(systemClass), buffer, static_cast<jobject>(encoding), stream}) {
        if (local) {
            env->DeleteLocalRef(local);
        }
    }
    return ok;
}

}  // namespace

bool HostConsole::start(const std::string& jar) {
    ke::JavaBridge& bridge = ke::JavaBridge::get();
    if (bridge.hasVM()) {
        return true;
    }
    if (jar.empty()) {
        ke::log("host: this build has no Java host (no JDK was found); host calls do nothing");
        return false;
    }
    struct stat info;
    if (::stat(jar.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        ke::log("host: %s not found (build the kestrine_host target); host calls do nothing", jar.c_str());
        return false;
    }
    if (!jvm::startEmbeddedVM({jar})) {
        return false;  // the bridge said why
    }
    JNIEnv* env = jvm::getJavaEnv();
    if (!env || !catchOutput(env)) {
        // Not a failure to start: the VM is up and host calls work, so start still returns true,
        // and takeLines stays empty.
        ke::log("host: cannot catch the Java host's output; its lines go straight to standard output");
    }
    return true;
}

std::vector<std::string> HostConsole::takeLines() {
    std::vector<std::string> lines;
    const Capture& held = capture();
    JNIEnv* env = held.buffer ? jvm::getJavaEnv() : nullptr;
    if (!env) {
        return lines;
    }
    auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(held.buffer, held.toByteArray));
    if (failed(env) || !bytes) {
        return lines;
    }
    const jsize length = env->GetArrayLength(bytes);
    std::string text(static_cast<size_t>(length), '\0');
    env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
    env->DeleteLocalRef(bytes);
    env->CallVoidMethod(held.buffer, held.reset);
    // Only clears an exception left by reset, so that the next JNI call may be made.
    failed(env);
    size_t start = 0;
    // Splits at each newline: "a\n\nb" gives "a", "" and "b", while "a\n" gives "a" alone, as
    // start then equals the size.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace desktop
