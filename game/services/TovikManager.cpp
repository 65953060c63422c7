#include "game/services/TovikManager.h"

#include <climits>

#include "engine/base/value.h"
#include "engine/services/audio.h"
#include "engine/services/java_bridge.h"
#include "engine/services/plist.h"
#include "engine/services/settings_store.h"

namespace {

// Made with the game's static objects, before the entry hook runs; never destroyed.
TovikManager* const theManager = new TovikManager();

constexpr const char* kAssembleXmlKey = "assemble_xml";

constexpr const char* kMusicEnableKey = "IS_MUSIC_ENABLE";
constexpr const char* kSoundEnableKey = "IS_SOUND_ENABLE";
constexpr const char* kGameCounterKey = "KEY_GAME_COUNTER";
constexpr const char* kRatedKey = "IS_RATED";
constexpr const char* kPromotedKey = "IS_PROMOTED";

constexpr int kRateEvery = 5;     // games between two rate prompts
constexpr int kPromoteEvery = 7;  // games between two more-guns prompts

constexpr const char* kMusicPreloads[] = {"sound/bg.mp3", "sound/bg_battle.mp3"};
// The order the screens were tuned with; "sound/sound01.mp3" is the button click.
constexpr const char* kSoundPreloads[] = {
    "sound/sound20.wav", "sound/sound01.mp3", "sound/sound90.mp3", "sound/sound91.mp3", "sound/sound08.wav",
    "sound/sound22.wav", "sound/sound23.wav", "sound/sound24.wav", "sound/sound16.wav", "sound/sound03.wav",
    "sound/sound04.wav", "sound/sound05.wav", "sound/sound06.wav", "sound/sound07.wav", "sound/sound12.wav",
    "sound/sound13.wav", "sound/sound14.wav", "sound/sound11.wav", "sound/sound10.wav", "sound/sound17.wav",
};

constexpr float kEffectPitch = 1.0f;
constexpr float kEffectPan = 0.0f;
constexpr float kEffectGain = 1.0f;

// The host activity and its methods.
constexpr const char* kHostClass = "com/tovikgames/brasketh/quarlton/AppActivity";
constexpr const char* kNoArguments = "()V";
constexpr const char* kAnalyticsSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

// Callers pass literals; a null one reads as empty text rather than crashing.
const char* text(const char* maybeNull) {
    return maybeNull ? maybeNull : "";
}

ke::SettingsStore& store() {
    return ke::SettingsStore::get();
}
ke::AudioBackend& audio() {
    return ke::Audio::get();
}

void callHost(const char* method) {
    ke::JavaBridge::get().callStaticVoid(kHostClass, method, kNoArguments);
}

}  // namespace

TovikManager* TovikManager::getInstance() {
    return theManager;
}

// --- life cycle

void TovikManager::init() {
    // A missing or broken file reads as an empty map (the reader logs it): no assembly then.
    const ke::ValueMap config = ke::readPlistMap(kGameConfigFile);
    const auto assemble = config.find(kAssembleXmlKey);
    if (assemble != config.end()) {
        assembleXml = assemble->second.asString();
    }
    hideBannerAd();
    preload();
}

void TovikManager::preload() {
    for (const char* music : kMusicPreloads) {
        audio().preloadMusic(music);
    }
    for (const char* effect : kSoundPreloads) {
        audio().preloadEffect(effect);
    }
}

void TovikManager::resetSession() {
    currentMusic.clear();
    assembleXml.clear();
}

// --- switches

bool TovikManager::isMusicEnable() {
    return store().getBool(kMusicEnableKey, true);
}

void TovikManager::setMusicEnable(bool on) {
    store().setBool(kMusicEnableKey, on);
    const bool playing = audio().isMusicPlaying();
    if (!on && playing) {
        stopBackgroundMusic();
    } else if (on && !playing) {
        playBackgroundMusic(currentMusic.c_str());
    }
}

bool TovikManager::isSoundEnable() {
    return store().getBool(kSoundEnableKey, true);
}

void TovikManager::setSoundEnable(bool on) {
    store().setBool(kSoundEnableKey, on);
}

// --- audio

void TovikManager::playBackgroundMusic(const char* path) {
    // Asked while music is off: not remembered, so switching on brings back the earlier music.
    if (!isMusicEnable()) {
        return;
    }
    const std::string music = text(path);
    // Nothing was ever started (music switched on right after a fresh install): there is nothing to
    // play until a screen asks for its music.
    if (music.empty()) {
        return;
    }
    if (music != currentMusic || !audio().isMusicPlaying()) {
        audio().playMusic(music);
        currentMusic = music;
    }
}

void TovikManager::stopBackgroundMusic() {
    if (isMusicEnable()) {
        return;
    }
    audio().stopMusic();
}

void TovikManager::playEffect(const char* path) {
    if (!isSoundEnable()) {
        return;
    }
    audio().playEffect(text(path), kEffectPitch, kEffectPan, kEffectGain);
}

// --- stored settings

void TovikManager::setBoolForKey(const char* key, bool value) {
    store().setBool(text(key), value);
}

bool TovikManager::getBoolForKey(const char* key) {
    return store().getBool(text(key), false);
}

bool TovikManager::getBoolForKey(const char* key, bool defaultValue) {
    return store().getBool(text(key), defaultValue);
}

void TovikManager::setIntegerForKey(const char* key, int value) {
    store().setInt(text(key), value);
}

int TovikManager::getIntegerForKey(const char* key) {
    return store().getInt(text(key), 0);
}

void TovikManager::setStringForKey(const char* key, const char* value) {
    store().setString(text(key), text(value));
}

std::string TovikManager::getStringForKey(const char* key) {
    return store().getString(text(key));
}

// --- counter and prompts

int TovikManager::getGameCounter() {
    return getIntegerForKey(kGameCounterKey);
}

void TovikManager::increaseGameCounter() {
    const int counter = getGameCounter();
    // A store edited by hand may hold the largest int: stay there rather than overflow.
    setIntegerForKey(kGameCounterKey, counter < INT_MAX ? counter + 1 : counter);
}

bool TovikManager::isRating() {
    return !getBoolForKey(kRatedKey, false) && getGameCounter() % kRateEvery == 0;
}

bool TovikManager::isPromoting() {
    return !getBoolForKey(kPromotedKey, false) && getGameCounter() % kPromoteEvery == 0;
}

// --- host activity

void TovikManager::openRate() {
    // Recorded first: the player is never asked again, even when the host cannot open the page.
    setBoolForKey(kRatedKey, true);
    callHost("openRate");
}

void TovikManager::showBannerAd() {
    callHost("showBannerAd");
}

void TovikManager::hideBannerAd() {
    callHost("hideBannerAd");
}

void TovikManager::showNativeAd() {
    callHost("showNativeAd");
}

void TovikManager::hideNativeAd() {
    callHost("hideNativeAd");
}

void TovikManager::showInsertAd() {
    callHost("showInsertAd");
}

void TovikManager::openAppStore() {
    callHost("gotoDeveloper");
}

void TovikManager::openURL(const char* address) {
    // The developer page takes no address: handing one over would not match the method's
    // signature, so the address stays here.
    (void)address;
    callHost("gotoDeveloper");
}

void TovikManager::openURL1() {
    callHost("gotoTovikProtal");
}

void TovikManager::reportScore(int score, const char* leaderboardId) {
    // No leaderboard service is wired on the host.
    (void)score;
    (void)leaderboardId;
}

void TovikManager::analytics(const char* category, const char* action, const char* label, int value) {
    ke::JavaBridge::get().callStaticVoid(kHostClass, "analytics", kAnalyticsSignature, text(category),
                                         text(action), text(label), value);
}
