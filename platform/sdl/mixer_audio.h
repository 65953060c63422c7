#pragma once
// The engine's audio interface on SDL_mixer: music looped, effects once at their gain and pan.
// SDL_mixer cannot change an effect's speed, so pitch is not heard (the transcript still names it).
#include <SDL.h>
#include <SDL_mixer.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/services/audio.h"

namespace sdl {

class MixerAudio : public ke::AudioBackend {
  public:
    // Told of each call as it is made, described as the recording backend describes it.
    using Observer = std::function<void(const std::string& described)>;

    // Opens the sound device; null and the reason in fault when there is none.
    static std::unique_ptr<MixerAudio> open(std::string* fault);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    void preloadMusic(const std::string& path) override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path) override;
    void stopMusic() override;
    bool isMusicPlaying() const override;
    unsigned playEffect(const std::string& path, float pitch, float pan, float gain) override;

  private:
    MixerAudio() = default;
    Mix_Music* music(const std::string& path);
    Mix_Chunk* effect(const std::string& path);
    void tell(const char* op, const std::string& path, float pitch = 1, float pan = 0, float gain = 1);

    // Null entries: the file was missing or unreadable (logged once).
    std::unordered_map<std::string, Mix_Music*> music_;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    Observer observer_;
};

}  // namespace sdl
