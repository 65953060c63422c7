#pragma once
// The mini-game catalogue "minigames/minigames.xml": a property-list array of entries, in the order
// the chooser lists them. It holds at most kMaxEntries entries.
//
// What loading keeps and what it leaves out (each fault one log line naming the file):
// - a missing, unreadable or malformed file, a root that is not an array, or an empty array: the
//   catalogue cannot be built;
// - an empty dictionary is skipped and takes no place in the list;
// - an element that is not a dictionary, or an entry without one of its six keys, is skipped too;
// - entries past the tenth are left out;
// - a "type" or "check" that is not an integer is read with the value's own conversion.
#include <array>
#include <memory>
#include <string>

#include "game/hub/GameConfig.h"

class MiniGameConfig {
  public:
    static constexpr int kMaxEntries = 10;

    // A catalogue filled from the file, or null when init fails.
    static std::unique_ptr<MiniGameConfig> initConfig(const std::string& path);
    // False when the file gives no list of entries (missing, broken, not an array, empty).
    bool init(const std::string& path);

    // Walks the entries once, in order.
    bool hasMoreElement() const { return cursor < count; }
    // The entry at the cursor, which moves on; null once every entry has been handed out.
    const GameConfig* nextElement();
    // Null for an index that is negative or not below getCount().
    const GameConfig* getGameConfig(int index) const;
    int getCount() const { return count; }

  private:
    std::array<GameConfig, kMaxEntries> entries;
    int count = 0;
    int cursor = 0;
};
