/*
 * Holds the one audio backend in use and implements the backend that lists calls instead of
 * playing them. Audio::get() and Audio::install() share slot(), which is never left null. The
 * recording methods pass their calls to record(), which stamps the time, appends to the list and
 * then tells the observer; playMusic() and stopMusic() change their state first, so the observer
 * already sees it.
 */
#include "engine/services/audio.h"

#include <cstdio>

#include "engine/core/director.h"

namespace ke {
namespace {

// Created on first use, so even code that runs during static initialisation finds a backend.
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudio>();
    return backend;
}

}  // namespace

AudioBackend& Audio::get() {
    return *slot();
}

void Audio::install(std::unique_ptr<AudioBackend> backend) {
    // The assignment destroys the previous backend, so a reference kept from an earlier get()
    // dangles.
    slot() = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

RecordingAudio* RecordingAudio::installed() {
    return dynamic_cast<RecordingAudio*>(slot().get());
}

RecordingAudio::RecordingAudio() : clock_([] { return Director::get().getTime(); }) {}

std::string RecordingAudio::Call::describe() const {
    std::string text = op;
    if (!path.empty()) {
        text += ' ';
        text += path;
    }
    // One value off its default prints all three: pitch 1.5 alone adds " pitch 1.5 pan 0 gain 1".
    if (op == "effect" && (pitch != 1.0f || pan != 0.0f || gain != 1.0f)) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, " pitch %g pan %g gain %g", pitch, pan, gain);
        text += numbers;
    }
    return text;
}

std::vector<std::string> RecordingAudio::describeCalls() const {
    std::vector<std::string> described;
    described.reserve(calls_.size());
    for (const Call& call : calls_) {
        described.push_back(call.describe());
    }
    return described;
}

void RecordingAudio::preloadMusic(const std::string& path) {
    record("preload-music", path);
}

void RecordingAudio::preloadEffect(const std::string& path) {
    record("preload-effect", path);
}

void RecordingAudio::playMusic(const std::string& path) {
    music_ = path;
    musicPlaying_ = !path.empty();
    record("music", path);
}

void RecordingAudio::stopMusic() {
    musicPlaying_ = false;
    record("stop-music", {});
}

unsigned RecordingAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    record("effect", path, pitch, pan, gain);
    // An empty path is recorded too, but uses up no id.
    return path.empty() ? 0 : nextEffect_++;
}

void RecordingAudio::record(std::string op, const std::string& path, float pitch, float pan, float gain) {
    Call& call = calls_.emplace_back();
    call.time = clock_ ? clock_() : 0.0;
    call.op = std::move(op);
    call.path = path;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    if (observer_) {
        const Call told = call;  // the observer may make calls of its own, which move the list
        observer_(told);
    }
}

}  // namespace ke
