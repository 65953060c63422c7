#pragma once
// One entry of the mini-game catalogue: the picture the chooser lists, which game it starts and
// how it behaves when tapped (playable, locked, or a page of a promoted app).
#include <cstdint>
#include <string>

struct GameConfig {
    // What "check" says about an entry; every other value makes it playable.
    static constexpr int32_t kCheckRateLock = -1;     // locked until the stored bool under "image" is true
    static constexpr int32_t kCheckInstallLock = -2;  // always locked
    static constexpr int32_t kCheckPromotion = -3;    // opens "promote_url"; starts no game
    // The scene id a playable entry asks the router for, or this when its type starts nothing.
    static constexpr int kNoScene = 0;

    std::string image;  // a picture file; for a rate-locked entry also the stored key that unlocks it
    int32_t type = 0;   // 1, 2, 4, 5: the mini game it starts; anything else starts nothing
    int32_t check = 0;
    std::string prompt;      // kept, not shown
    std::string promoteUrl;  // a promotion entry's address
    std::string tips;        // kept, not shown

    bool isRateLocked() const { return check == kCheckRateLock; }
    bool isInstallLocked() const { return check == kCheckInstallLock; }
    bool isPromotion() const { return check == kCheckPromotion; }
    bool isPlayable() const { return !isRateLocked() && !isInstallLocked() && !isPromotion(); }
    // The router's id of the game of type, or kNoScene.
    static int sceneIdForType(int32_t type);
};
