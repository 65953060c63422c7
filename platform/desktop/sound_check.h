#pragma once
// Headless runs play no sound, so a sound that is missing or broken would pass unheard: each one
// the game asks for is looked at instead, as the device would open it.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace desktop {

// Why the first bytes of a sound file cannot be played (empty when they can): a WAV (RIFF ...
// WAVE), an MP3 (an ID3 tag or an MPEG frame) or an Ogg stream is what the mixer reads.
std::string soundHeaderFault(const uint8_t* bytes, size_t size);

// Looks at each sound of the pack once and logs one line for one that cannot be played:
// "audio: sound/x.mp3 cannot be played: no such file in the pack".
class SoundCheck {
  public:
    void check(const std::string& path);

  private:
    std::set<std::string> seen_;
};

}  // namespace desktop
