/*
 * Turns a sound path into at most one log line: SoundCheck drops repeats, resolves the path
 * through ke::Files, reads the opening bytes and passes them to soundHeaderFault, where an empty
 * string means no fault.
 */
#include "platform/desktop/sound_check.h"

#include <cstring>
#include <fstream>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace desktop {
namespace {

// The farthest test looks for "WAVE" at offset 8, so 8 + 4 = 12 bytes cover them all.
constexpr size_t kHeader = 12;

bool startsWith(const uint8_t* bytes, size_t size, const char* text, size_t at = 0) {
    const size_t length = std::strlen(text);
    return size >= at + length && std::memcmp(bytes + at, text, length) == 0;
}

}  // namespace

std::string soundHeaderFault(const uint8_t* bytes, size_t size) {
    if (size == 0) {
        return "the file is empty";
    }
    const bool wav = startsWith(bytes, size, "RIFF") && startsWith(bytes, size, "WAVE", 8);
    const bool id3 = startsWith(bytes, size, "ID3");
    // An MPEG audio frame starts with eleven set bits.
    const bool frame = size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
    const bool ogg = startsWith(bytes, size, "OggS");
    return wav || id3 || frame || ogg ? std::string() : "not a WAV, MP3 or Ogg sound";
}

void SoundCheck::check(const std::string& path) {
    if (path.empty() || !seen_.insert(path).second) {
        return;
    }
    const std::string file = ke::Files::get().resolve(path);
    std::string fault;
    if (file.empty()) {
        fault = "no such file in the pack";
    } else {
        uint8_t header[kHeader] = {};
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(header), sizeof header);
        // A file shorter than the header sets both fail and eof and is still judged by the bytes
        // that came; fail without eof, as when the open failed, counts as unreadable.
        fault = in.bad() || (!in && !in.eof()) ? "it cannot be read"
                                               : soundHeaderFault(header, static_cast<size_t>(in.gcount()));
    }
    if (!fault.empty()) {
        ke::log("audio: %s cannot be played: %s", path.c_str(), fault.c_str());
    }
}

}  // namespace desktop
