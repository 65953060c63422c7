// The desktop runner's script language on arbitrary bytes: reading must never crash, and every
// command it accepts must be written back (as a recording writes it) to a line that reads as the
// same command.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/desktop/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const desktop::ParsedScript parsed = desktop::parseScript(text, "fuzz.ks");
    if (!parsed.script) {
        return 0;
    }
    for (const desktop::Command& command : parsed.script->commands) {
        // An expect keeps the rest of its line, which a comment mark cannot end: skipped.
        if (command.kind == desktop::Command::Kind::kExpect) {
            continue;
        }
        const std::string line = desktop::formatCommand(command);
        const desktop::ParsedScript again = desktop::parseScript(line, "again.ks");
        if (!again.script || again.script->commands.size() != 1) {
            __builtin_trap();
        }
        const desktop::Command& read = again.script->commands.front();
        if (read.kind != command.kind || read.text != command.text || read.count != command.count ||
            !(read.from == command.from) || !(read.to == command.to) || read.seconds != command.seconds) {
            __builtin_trap();
        }
    }
    return 0;
}
