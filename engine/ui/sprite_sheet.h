#pragma once
// Sprite sheets: a property list that cuts one picture into named frames (docs/scene-files.md),
// loaded into the sprite-frame cache; and frame animations built from numbered frame names.
#include <string>

namespace ke {

class Animation;

// Adds every frame of the sheet to the sprite-frame cache under its name ("ui/btn_equip.png").
// Loading a sheet again costs nothing. Returns whether the sheet's frames are in the cache; a
// missing or malformed sheet, or one whose picture is missing, adds nothing and logs one line.
bool loadSpriteSheet(const std::string& plistFile);

// The frames named by pattern with its one "%d" replaced by first, first + 1, ... last, each shown
// for delayPerFrame seconds (autoreleased). Frames that are not loaded are skipped with a log line;
// null (and a log line) when none is loaded, first > last, or the pattern holds no single "%d".
Animation* createFrameAnimation(const std::string& pattern, int first, int last, float delayPerFrame,
                                int loops = 1);

}  // namespace ke
