// The settings store's file reader on arbitrary bytes: it must never crash or read out of bounds,
// and whatever it accepts must write out in a form that reads back and writes out the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string fault;
    const std::optional<ke::ValueMap> values = ke::SettingsStore::parse(bytes, &fault);
    if (values) {
        const std::string written = ke::SettingsStore::serialise(*values);
        const std::optional<ke::ValueMap> again = ke::SettingsStore::parse(written);
        if (!again || again->size() != values->size() || ke::SettingsStore::serialise(*again) != written) {
            __builtin_trap();
        }
    } else if (fault.empty()) {
        __builtin_trap();  // a refused file always says why
    }
    return 0;
}
