#pragma once
// Music and sound effects behind one small interface. The engine starts with the recording
// backend (every call kept with the virtual time: the tests and the headless runner); the desktop
// front end installs its real backend in its place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ke {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual void preloadMusic(const std::string& path) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    // Loops path; any music that plays stops first.
    virtual void playMusic(const std::string& path) = 0;
    // Stops the music; its data stays loaded.
    virtual void stopMusic() = 0;
    virtual bool isMusicPlaying() const = 0;
    // Plays an effect once. pitch 1 is the recorded speed; pan -1 is left, 0 centre, 1 right;
    // gain 0 to 1. Returns an id for the effect (0 when it could not play).
    virtual unsigned playEffect(const std::string& path, float pitch, float pan, float gain) = 0;
};

class Audio {
  public:
    // The installed backend.
    static AudioBackend& get();
    // Puts backend in place of the current one; null goes back to a fresh recording backend.
    static void install(std::unique_ptr<AudioBackend> backend);
};

// Keeps every call instead of playing it.
class RecordingAudio : public AudioBackend {
  public:
    struct Call {
        double time = 0.0;  // virtual seconds when the call was made
        std::string op;     // "preload-music", "preload-effect", "music", "stop-music", "effect"
        std::string path;   // empty for "stop-music"
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;

        // "music sound/bg.mp3", "effect sound/sound01.mp3", "stop-music"; an effect's pitch, pan
        // and gain follow only when they are not 1, 0 and 1.
        std::string describe() const;
    };
    using Clock = std::function<double()>;
    using Observer = std::function<void(const Call&)>;

    // The clock defaults to the director's virtual time.
    RecordingAudio();

    void preloadMusic(const std::string& path) override;
    void preloadEffect(const std::string& path) override;
    void playMusic(const std::string& path) override;
    void stopMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    unsigned playEffect(const std::string& path, float pitch, float pan, float gain) override;

    const std::vector<Call>& getCalls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The ops of the calls so far, described (handy in a test's expectation).
    std::vector<std::string> describeCalls() const;
    const std::string& getMusic() const { return music_; }

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Told of each call as it is made (the desktop transcript prints "audio " + describe()).
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // The recording backend that is installed, or null when another backend is.
    static RecordingAudio* installed();

  private:
    void record(std::string op, const std::string& path, float pitch = 1.0f, float pan = 0.0f,
                float gain = 1.0f);

    std::vector<Call> calls_;
    std::string music_;
    bool musicPlaying_ = false;
    unsigned nextEffect_ = 1;
    Clock clock_;
    Observer observer_;
};

}  // namespace ke
