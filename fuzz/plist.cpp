// The property-list reader on arbitrary bytes: it must never crash, hang or read out of bounds,
// and every value it gives must convert without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/services/plist.h"
#include "engine/services/utf16.h"

namespace {

void walk(const ke::Value& value) {
    (void)value.asInt();
    (void)value.asBool();
    (void)value.asFloat();
    const std::string text = value.asString();
    // Texts go on to the Java side: UTF-16 and back must settle after one round.
    const std::u16string units = ke::utf8ToUtf16(text);
    if (ke::utf8ToUtf16(ke::utf16ToUtf8(units)) != units) {
        __builtin_trap();
    }
    for (const auto& [key, item] : value.asValueMap()) {
        walk(item);
    }
    for (const ke::Value& item : value.asValueVector()) {
        walk(item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ke::LogSink quiet = ke::setLogSink([](std::string_view) {});
    const std::optional<ke::Value> root =
        ke::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (root) {
        const ke::Value copy = *root;
        walk(copy);
    }
    return 0;
}
