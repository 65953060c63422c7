#pragma once
// The game's one services object: the configuration file, music and effects under the player's
// switches, the stored settings, the game counter that times the rate and promotion prompts, and
// every request to the Java host activity (advertisements, rating, store pages, analytics).
//
// Screens never touch the audio engine, the settings store or the Java bridge themselves.
#include <string>

// The configuration file every resource pack starts from: without it there is no game to play.
inline constexpr const char* kGameConfigFile = "brasketh.xml";

class TovikManager {
  public:
    // The one instance, made when the game's static objects are set up and never destroyed.
    static TovikManager* getInstance();

    TovikManager() = default;
    virtual ~TovikManager() = default;
    TovikManager(const TovikManager&) = delete;
    TovikManager& operator=(const TovikManager&) = delete;

    // --- life cycle
    // Once at launch: reads "brasketh.xml", hides the banner advertisement, preloads the audio.
    void init();
    // Both music files and every effect, in the order the screens rely on.
    void preload();
    std::string getAssembleXml() const { return assembleXml; }
    // Forgets what only lives in memory (the current music, the assemble file name), as a restart
    // of the app does; stored settings are kept. The tests and the headless runner start from here.
    void resetSession();

    // --- the player's switches (stored)
    bool isMusicEnable();
    // Stores the switch; off stops the music that plays, on starts the music last asked for.
    void setMusicEnable(bool on);
    bool isSoundEnable();
    // Stores the switch; effects already playing go on.
    void setSoundEnable(bool on);

    // --- audio
    // Loops the music unless the music switch is off; asking again for the music that already
    // plays does not restart it.
    void playBackgroundMusic(const char* path);
    // Stops the music, but only while the music switch is off.
    void stopBackgroundMusic();
    // Plays the effect once unless the sound switch is off.
    void playEffect(const char* path);
    const std::string& getCurrentMusic() const { return currentMusic; }

    // --- stored settings: straight to the engine's store, which keeps every write
    void setBoolForKey(const char* key, bool value);
    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    void setIntegerForKey(const char* key, int value);
    int getIntegerForKey(const char* key);
    void setStringForKey(const char* key, const char* value);
    std::string getStringForKey(const char* key);

    // --- game counter and prompts
    int getGameCounter();
    void increaseGameCounter();
    // Time to ask for a rating: not rated yet and the counter is a multiple of 5.
    bool isRating();
    // Time to show the more-guns promotion: not promoted yet and the counter is a multiple of 7.
    bool isPromoting();

    // --- the host activity; the game never waits for an answer
    // Records the rating as done first, so the prompt never comes back even if the host is missing.
    void openRate();
    void showBannerAd();
    void hideBannerAd();
    void showNativeAd();
    void hideNativeAd();
    void showInsertAd();
    // The maker's developer page in the app store.
    void openAppStore();
    // Also the developer page: the host method takes no address, so the address stays here.
    void openURL(const char* address);
    // The maker's portal page.
    void openURL1();
    // No leaderboard service is wired: the score goes nowhere.
    void reportScore(int score, const char* leaderboardId);
    void analytics(const char* category, const char* action, const char* label, int value);

  private:
    std::string currentMusic;  // the music last started, in memory only
    std::string assembleXml;   // "assemble_xml" of the configuration file
};
