// The mixer behind a window's sounds: loaded when a sound device first opens, not when the
// program starts (a headless run never plays a sound), and playing through it from then on.
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace sdl {
namespace {

bool mixerLoaded() {
    void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library) {
        dlclose(library);
    }
    return library != nullptr;
}

TEST(MixerAudio, TheMixerIsLoadedWhenADeviceFirstOpensAndPlaysThrough) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that opens on any machine
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    EXPECT_FALSE(mixerLoaded()) << "loaded before any sound device opened";
    std::string fault;
    std::unique_ptr<MixerAudio> audio = MixerAudio::open(&fault);
    ASSERT_NE(audio, nullptr) << fault;
    EXPECT_TRUE(mixerLoaded());
    EXPECT_GT(audio->playEffect(KE_SOURCE_DIR "/res/sound/sound20.wav", 1, 0, 1), 0u);
    EXPECT_EQ(audio->playEffect(KE_SOURCE_DIR "/res/sound/missing.wav", 1, 0, 1), 0u);
    audio.reset();
    // Opened again after it was closed: the library loaded once serves again.
    audio = MixerAudio::open(&fault);
    ASSERT_NE(audio, nullptr) << fault;
    EXPECT_GT(audio->playEffect(KE_SOURCE_DIR "/res/sound/sound20.wav", 1, 0, 1), 0u);
    audio.reset();
    SDL_Quit();
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace sdl
