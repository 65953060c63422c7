#include "platform/sdl/mixer_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace sdl {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kChunkSize = 1024;
constexpr int kMixingChannels = 16;

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string* fault) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *fault = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) {
        *fault = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kMixingChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : music_) {
        if (music) {
            Mix_FreeMusic(music);
        }
    }
    for (auto& [path, chunk] : effects_) {
        if (chunk) {
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::tell(const char* op, const std::string& path, float pitch, float pan, float gain) {
    if (!observer_) {
        return;
    }
    ke::RecordingAudio::Call call;
    call.op = op;
    call.path = path;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    observer_(call.describe());
}

Mix_Music* MixerAudio::music(const std::string& path) {
    auto [slot, added] = music_.try_emplace(path, nullptr);
    if (added) {
        const std::string file = ke::Files::get().resolve(path);
        if (file.empty()) {
            ke::log("music '%s': file not found; not played", path.c_str());
        } else if (!(slot->second = Mix_LoadMUS(file.c_str()))) {
            ke::log("%s: cannot load the music (%s); not played", file.c_str(), Mix_GetError());
        }
    }
    return slot->second;
}

Mix_Chunk* MixerAudio::effect(const std::string& path) {
    auto [slot, added] = effects_.try_emplace(path, nullptr);
    if (added) {
        const std::string file = ke::Files::get().resolve(path);
        if (file.empty()) {
            ke::log("effect '%s': file not found; not played", path.c_str());
        } else if (!(slot->second = Mix_LoadWAV(file.c_str()))) {
            ke::log("%s: cannot load the effect (%s); not played", file.c_str(), Mix_GetError());
        }
    }
    return slot->second;
}

void MixerAudio::preloadMusic(const std::string& path) {
    tell("preload-music", path);
    music(path);
}

void MixerAudio::preloadEffect(const std::string& path) {
    tell("preload-effect", path);
    effect(path);
}

void MixerAudio::playMusic(const std::string& path) {
    tell("music", path);
    Mix_HaltMusic();
    if (Mix_Music* loaded = music(path)) {
        Mix_PlayMusic(loaded, -1);
    }
}

void MixerAudio::stopMusic() {
    tell("stop-music", {});
    Mix_HaltMusic();
}

bool MixerAudio::isMusicPlaying() const {
    return Mix_PlayingMusic() != 0;
}

unsigned MixerAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    tell("effect", path, pitch, pan, gain);
    Mix_Chunk* chunk = effect(path);
    if (!chunk) {
        return 0;
    }
    // The channel is chosen first so that its volume and pan are set before it starts.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        return 0;  // every channel busy: this shot goes unheard
    }
    const float safeGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    const float safePan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    Mix_Volume(channel, static_cast<int>(std::lround(safeGain * MIX_MAX_VOLUME)));
    // Full volume on the near side, the far side fading out as the pan moves over.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - safePan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + safePan)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        return 0;
    }
    return static_cast<unsigned>(channel) + 1;
}

}  // namespace sdl
