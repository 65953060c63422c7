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

// SDL_mixer's functions this backend calls. On the desktop the library, and the dozens of codec
// libraries it brings along, is loaded when a sound device is first opened rather than when the
// program starts: a headless run never plays a sound, and loading them cost it about 7 ms and 3 MB
// before its first frame.
#define KE_MIXER_FUNCTIONS(X)                                                                                \
    X(Init)                                                                                                  \
    X(Quit) X(OpenAudio) X(CloseAudio) X(AllocateChannels) X(HaltMusic) X(HaltChannel) X(FreeMusic)          \
        X(FreeChunk) X(LoadMUS) X(LoadWAV_RW) X(PlayChannelTimed) X(PlayMusic) X(PlayingMusic) X(SetPanning) \
            X(Volume) X(GroupAvailable)

struct Mixer {
#define KE_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
    KE_MIXER_FUNCTIONS(KE_MIXER_FIELD)
#undef KE_MIXER_FIELD
};

// The library's functions, loaded once; null and the reason in fault when it cannot be.
const Mixer* loadMixer(std::string* fault) {
    static Mixer mixer;
    static std::string missing;
    static const bool loaded = [] {
#ifdef KE_MIXER_LIBRARY
        void* library = SDL_LoadObject(KE_MIXER_LIBRARY);  // kept for the rest of the run
        if (!library) {
            missing = SDL_GetError();
            return false;
        }
#define KE_MIXER_LOAD(name)                                                                                 \
    if (!(mixer.name = reinterpret_cast<decltype(&Mix_##name)>(SDL_LoadFunction(library, "Mix_" #name)))) { \
        missing = SDL_GetError();                                                                           \
        return false;                                                                                       \
    }
        KE_MIXER_FUNCTIONS(KE_MIXER_LOAD)
#undef KE_MIXER_LOAD
#else
#define KE_MIXER_LINKED(name) mixer.name = &Mix_##name;
        KE_MIXER_FUNCTIONS(KE_MIXER_LINKED)
#undef KE_MIXER_LINKED
#endif
        return true;
    }();
    if (!loaded) {
        *fault = "cannot load SDL_mixer: " + missing;
        return nullptr;
    }
    return &mixer;
}

const Mixer* mix = nullptr;  // set when a device first opens

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string* fault) {
    if (!(mix = loadMixer(fault))) {
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *fault = SDL_GetError();
        return nullptr;
    }
    mix->Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (mix->OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kChunkSize) != 0) {
        *fault = SDL_GetError();
        mix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix->AllocateChannels(kMixingChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    mix->HaltMusic();
    mix->HaltChannel(-1);
    for (auto& [path, music] : music_) {
        if (music) {
            mix->FreeMusic(music);
        }
    }
    for (auto& [path, chunk] : effects_) {
        if (chunk) {
            mix->FreeChunk(chunk);
        }
    }
    mix->CloseAudio();
    mix->Quit();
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
        } else if (!(slot->second = mix->LoadMUS(file.c_str()))) {
            ke::log("%s: cannot load the music (%s); not played", file.c_str(), SDL_GetError());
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
        } else if (!(slot->second = mix->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1))) {
            ke::log("%s: cannot load the effect (%s); not played", file.c_str(), SDL_GetError());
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
    mix->HaltMusic();
    if (Mix_Music* loaded = music(path)) {
        mix->PlayMusic(loaded, -1);
    }
}

void MixerAudio::stopMusic() {
    tell("stop-music", {});
    mix->HaltMusic();
}

bool MixerAudio::isMusicPlaying() const {
    return mix->PlayingMusic() != 0;
}

unsigned MixerAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    tell("effect", path, pitch, pan, gain);
    Mix_Chunk* chunk = effect(path);
    if (!chunk) {
        return 0;
    }
    // The channel is chosen first so that its volume and pan are set before it starts.
    const int channel = mix->GroupAvailable(-1);
    if (channel < 0) {
        return 0;  // every channel busy: this shot goes unheard
    }
    const float safeGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
    const float safePan = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    mix->Volume(channel, static_cast<int>(std::lround(safeGain * MIX_MAX_VOLUME)));
    // Full volume on the near side, the far side fading out as the pan moves over.
    const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - safePan)));
    const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + safePan)));
    mix->SetPanning(channel, left, right);
    if (mix->PlayChannelTimed(channel, chunk, 0, -1) < 0) {
        return 0;
    }
    return static_cast<unsigned>(channel) + 1;
}

}  // namespace sdl
