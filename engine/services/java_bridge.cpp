/*
 * Checks a static Java call against its JNI signature before handing it to the installed host, and
 * tells the observer once how it ended. callStaticVoidWith() tests the signature's form, the
 * argument count, each argument's kind and the presence of a host, in that order. The first
 * failure is logged and ends the call, so a call that does not fit is reported as such even
 * without a VM.
 */
#include "engine/services/java_bridge.h"

#include <array>
#include <string>

#include "engine/base/log.h"

namespace ke {
namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";
// Enough for any host method; the platform builds the arguments on the stack.
constexpr size_t kMaxArguments = 16;

// The kinds of the signature's parameters ('T' text, 'I' int); false unless it is a void method
// taking only those.
bool parameterKinds(std::string_view signature, std::array<char, kMaxArguments>& kinds, size_t& count) {
    count = 0;
    if (signature.empty() || signature.front() != '(') {
        return false;
    }
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        // A parameter beyond the sixteenth refuses the signature instead of writing past the
        // array.
        if (count == kMaxArguments) {
            return false;
        }
        if (signature[i] == 'I') {
            kinds[count++] = 'I';
            ++i;
        } else if (signature.substr(i, kStringType.size()) == kStringType) {
            kinds[count++] = 'T';
            i += kStringType.size();
        } else {
            return false;
        }
    }
    // For "(Ljava/lang/String;I)V" the text moves i from 1 to 19 and the int to 20, where ")V" is
    // left. Without a closing parenthesis i ends at the size, the rest is empty and the signature
    // is refused.
    return signature.substr(i) == ")V";
}

}  // namespace

JavaBridge& JavaBridge::get() {
    // Never destroyed: the VM outlives every static object that could still make a call.
    static JavaBridge* bridge = new JavaBridge();
    return *bridge;
}

bool JavaBridge::callStaticVoidWith(std::string_view classPath, std::string_view method,
                                    std::string_view signature, std::span<const JavaArg> args) {
    const auto skip = [&](const std::string& fault) {
        log("java: %.*s.%.*s%.*s: %s; nothing called", static_cast<int>(classPath.size()), classPath.data(),
            static_cast<int>(method.size()), method.data(), static_cast<int>(signature.size()),
            signature.data(), fault.c_str());
        return false;
    };
    // Every way out goes through here, so the observer hears of refused calls as well as made
    // ones.
    const auto tell = [&](bool delivered) {
        if (observer_) {
            observer_(JavaCall{classPath, method, signature, args, delivered});
        }
        return delivered;
    };

    std::array<char, kMaxArguments> kinds{};
    size_t count = 0;
    if (!parameterKinds(signature, kinds, count)) {
        return tell(skip("only String and int arguments and a void result can be passed"));
    }
    if (args.size() != count) {
        return tell(skip("given " + std::to_string(args.size()) + " arguments for a signature that takes " +
                         std::to_string(count)));
    }
    for (size_t i = 0; i < count; ++i) {
        if (args[i].isText() != (kinds[i] == 'T')) {
            return tell(skip("argument " + std::to_string(i + 1) + " is " +
                             (args[i].isText() ? "a text" : "an int") + " where the signature takes " +
                             (kinds[i] == 'T' ? "a String" : "an int")));
        }
    }
    if (!host_) {
        return tell(skip("no Java VM"));
    }
    const JavaHost::Outcome outcome = host_->callStaticVoid(classPath, method, signature, args);
    if (!outcome.called) {
        return tell(skip(outcome.fault));
    }
    // A method that threw was still called, so this is logged but counts as delivered.
    if (!outcome.thrown.empty()) {
        log("java: %.*s.%.*s threw %s", static_cast<int>(classPath.size()), classPath.data(),
            static_cast<int>(method.size()), method.data(), outcome.thrown.c_str());
    }
    return tell(true);
}

}  // namespace ke
