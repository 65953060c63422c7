/*
 * Turns a property list into named frames in the shared sprite-frame cache, and builds animations
 * from numbered frame names. A sheet load checks the list's structure and the presence of the
 * picture before it adds anything, then converts the entries one at a time, so a bad entry costs
 * only itself. The sheet is marked as loaded last, and that mark lets later calls return early.
 * Building an animation checks only the pattern and the range here and passes on plain names, so
 * the sheets holding those frames should be loaded first.
 */
#include "engine/ui/sprite_sheet.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/core/sprite.h"
#include "engine/services/plist.h"

namespace ke {
namespace {

// A number of a frame's dictionary; nullopt when absent, not a number or not finite.
std::optional<float> numberOf(const ValueMap& frame, const char* key) {
    const auto it = frame.find(key);
    if (it == frame.end()) {
        return std::nullopt;
    }
    // The type is tested before converting, so a number stored as a string counts as absent.
    const Value::Type type = it->second.getType();
    if (type != Value::Type::kInt && type != Value::Type::kDouble) {
        return std::nullopt;
    }
    const double value = it->second.asDouble();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

// Null covers both a missing key and a value that is not a dict. The result points into map, so
// map must outlive it.
const ValueMap* mapOf(const ValueMap& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::kMap ? &it->second.asValueMap() : nullptr;
}

// "minigames/minigame4.plist" and "minigame4.png" give "minigames/minigame4.png".
std::string besideSheet(const std::string& sheet, const std::string& picture) {
    // The slash itself is kept by slash + 1. A sheet with no folder, such as "hero.plist", leaves
    // the picture name as it is.
    const size_t slash = sheet.find_last_of('/');
    return slash == std::string::npos ? picture : sheet.substr(0, slash + 1) + picture;
}

// The frame described by entry, or null (with one log line) when its rectangle is missing or empty.
SpriteFrame* makeFrame(const std::string& sheet, const std::string& picture, const std::string& name,
                       const Value& entry) {
    if (entry.getType() != Value::Type::kMap) {
        log("sprite sheet %s: frame '%s' is not a dict (left out)", sheet.c_str(), name.c_str());
        return nullptr;
    }
    const ValueMap& frame = entry.asValueMap();
    const auto x = numberOf(frame, "x");
    const auto y = numberOf(frame, "y");
    const auto width = numberOf(frame, "width");
    const auto height = numberOf(frame, "height");
    if (!x || !y || !width || !height || *x < 0 || *y < 0 || !(*width > 0) || !(*height > 0)) {
        log("sprite sheet %s: frame '%s' has no usable x, y, width and height (left out)", sheet.c_str(),
            name.c_str());
        return nullptr;
    }
    const auto rotated = frame.find("rotated");
    const bool turned = rotated != frame.end() && rotated->second.asBool();
    // Unlike the rectangle, the offset is optional: each missing or unusable part becomes 0.
    const Vec2 offset(numberOf(frame, "offsetX").value_or(0), numberOf(frame, "offsetY").value_or(0));
    // Untrimmed size: as stated, else the stored rectangle turned upright.
    const Size upright = turned ? Size(*height, *width) : Size(*width, *height);
    const auto originalWidth = numberOf(frame, "originalWidth");
    const auto originalHeight = numberOf(frame, "originalHeight");
    // Each side falls back separately: an originalWidth of 64 with no originalHeight gives 64 by
    // the upright height.
    const Size original(originalWidth && *originalWidth > 0 ? *originalWidth : upright.width,
                        originalHeight && *originalHeight > 0 ? *originalHeight : upright.height);
    return SpriteFrame::create(picture, Rect(*x, *y, *width, *height), turned, offset, original);
}

}  // namespace

bool loadSpriteSheet(const std::string& plistFile) {
    SpriteFrameCache& cache = SpriteFrameCache::get();
    // Tested before any file access, so a repeated call neither reads nor parses.
    if (cache.isSheetLoaded(plistFile)) {
        return true;
    }
    if (!Files::get().exists(plistFile)) {
        log("sprite sheet %s: not found", plistFile.c_str());
        return false;
    }
    const std::optional<std::string> text = Files::get().readText(plistFile);
    if (!text) {
        return false;  // the file reader logged why
    }
    const std::optional<Value> root = parsePlist(*text, plistFile);
    if (!root) {
        return false;  // the property-list reader logged the line and the fault
    }
    if (root->getType() != Value::Type::kMap) {
        log("sprite sheet %s: the property list's root is not a dict", plistFile.c_str());
        return false;
    }
    const ValueMap* frames = mapOf(root->asValueMap(), "frames");
    if (!frames || frames->empty()) {
        log("sprite sheet %s: no frames", plistFile.c_str());
        return false;
    }
    const ValueMap* metadata = mapOf(root->asValueMap(), "metadata");
    const std::string pictureName =
        metadata && metadata->count("picture") ? metadata->at("picture").asString() : "";
    if (pictureName.empty()) {
        log("sprite sheet %s: no metadata picture", plistFile.c_str());
        return false;
    }
    const std::string picture = besideSheet(plistFile, pictureName);
    // Checked before the loop, so a missing picture leaves the cache without frames that point to
    // it.
    if (!Files::get().exists(picture)) {
        log("sprite sheet %s: picture %s not found (no frames added)", plistFile.c_str(), picture.c_str());
        return false;
    }
    size_t added = 0;
    for (const auto& [name, entry] : *frames) {
        if (SpriteFrame* frame = makeFrame(plistFile, picture, name, entry)) {
            cache.addSpriteFrame(frame, name);
            ++added;
        }
    }
    // With no usable frame the sheet stays unmarked, so the next call reads it again. One good
    // frame is enough to count as loaded.
    if (added == 0) {
        return false;
    }
    cache.markSheetLoaded(plistFile);
    return true;
}

Animation* createFrameAnimation(const std::string& pattern, int first, int last, float delayPerFrame,
                                int loops) {
    const size_t at = pattern.find("%d");
    // The last test catches a percent sign before the "%d": in "a%%d" the "%d" is found at 2 but
    // the first percent sign is at 1.
    if (at == std::string::npos || pattern.find('%', at + 2) != std::string::npos ||
        pattern.find('%') != at) {
        log("frame animation: pattern '%s' must hold one %%d and no other %%", pattern.c_str());
        return nullptr;
    }
    if (first > last) {
        log("frame animation %s: first frame %d after last %d", pattern.c_str(), first, last);
        return nullptr;
    }
    std::vector<std::string> names;
    // Widened before subtracting, since the span of two ints can overflow an int. The check above
    // keeps the count at 1 or more.
    names.reserve(static_cast<size_t>(static_cast<int64_t>(last) - first + 1));
    // A 64-bit counter can step past last even when last is the largest int, so the loop ends.
    for (int64_t number = first; number <= last; ++number) {
        // Numbers get no zero padding: "walk_%d.png" with 3 gives "walk_3.png", not "walk_03.png".
        names.push_back(pattern.substr(0, at) + std::to_string(number) + pattern.substr(at + 2));
    }
    return Animation::createWithFrameNames(names, delayPerFrame, loops);
}

}  // namespace ke
