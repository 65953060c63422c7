#include "game/hub/MiniGameConfig.h"

#include <optional>
#include <string_view>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/services/plist.h"

namespace {

// --- the keys every entry carries
constexpr const char* kImageKey = "image";
constexpr const char* kTypeKey = "type";
constexpr const char* kCheckKey = "check";
constexpr const char* kPromptKey = "prompt";
constexpr const char* kPromoteUrlKey = "promote_url";
constexpr const char* kTipsKey = "tips";
constexpr const char* kEntryKeys[] = {kImageKey, kTypeKey, kCheckKey, kPromptKey, kPromoteUrlKey, kTipsKey};

const char* typeName(ke::Value::Type type) {
    switch (type) {
        case ke::Value::Type::kNull:
            return "nothing";
        case ke::Value::Type::kBool:
            return "a boolean";
        case ke::Value::Type::kInt:
            return "an integer";
        case ke::Value::Type::kDouble:
            return "a real";
        case ke::Value::Type::kString:
            return "a string";
        case ke::Value::Type::kMap:
            return "a dict";
        case ke::Value::Type::kVector:
            return "an array";
    }
    return "a value";
}

std::string textOf(const ke::ValueMap& entry, const char* key) {
    return entry.find(key)->second.asString();
}

// "type" and "check" decide what a tap does: say so when the file wrote something else than a
// whole number there, and what it was taken for.
int32_t integerOf(const ke::ValueMap& entry, const char* key, const std::string& path, int element) {
    const ke::Value& value = entry.find(key)->second;
    const int read = value.asInt();
    if (value.getType() != ke::Value::Type::kInt) {
        ke::log("%s: element %d: \"%s\" is %s (\"%s\"), not an integer; read as %d", path.c_str(), element,
                key, typeName(value.getType()), value.asString().c_str(), read);
    }
    return read;
}

// The first of the six keys the entry lacks, or null.
const char* missingKey(const ke::ValueMap& entry) {
    for (const char* key : kEntryKeys) {
        if (entry.find(key) == entry.end()) {
            return key;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<MiniGameConfig> MiniGameConfig::initConfig(const std::string& path) {
    auto config = std::make_unique<MiniGameConfig>();
    if (!config->init(path)) {
        return nullptr;
    }
    return config;
}

bool MiniGameConfig::init(const std::string& path) {
    // Read here rather than through readPlistVector so that an empty array, which the reader
    // takes as a sound file, gets its line too. A missing or malformed file is logged by the engine.
    const std::optional<std::string> text = ke::Files::get().readText(path);
    if (!text) {
        return false;
    }
    const std::optional<ke::Value> root = ke::parsePlist(*text, path);
    if (!root) {
        return false;
    }
    if (root->getType() != ke::Value::Type::kVector) {
        ke::log("%s: the catalogue is %s, not an array of entries", path.c_str(), typeName(root->getType()));
        return false;
    }
    const ke::ValueVector& elements = root->asValueVector();
    if (elements.empty()) {
        ke::log("%s: the catalogue lists no entries", path.c_str());
        return false;
    }

    count = 0;
    cursor = 0;
    int leftOut = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const int element = static_cast<int>(i) + 1;  // as a person counts them in the file
        const ke::Value& value = elements[i];
        if (value.getType() != ke::Value::Type::kMap) {
            ke::log("%s: element %d is %s, not a dict; skipped", path.c_str(), element,
                    typeName(value.getType()));
            continue;
        }
        const ke::ValueMap& entry = value.asValueMap();
        if (entry.empty()) {
            continue;  // an empty dictionary takes no place in the list
        }
        // A half-written entry is left out rather than guessed at: without its "check" a locked
        // game would open, without its "type" a playable one would do nothing.
        if (const char* key = missingKey(entry)) {
            ke::log("%s: element %d has no \"%s\"; skipped", path.c_str(), element, key);
            continue;
        }
        if (count == kMaxEntries) {
            ++leftOut;
            continue;
        }
        GameConfig& record = entries[static_cast<size_t>(count)];
        record.image = textOf(entry, kImageKey);
        record.type = integerOf(entry, kTypeKey, path, element);
        record.check = integerOf(entry, kCheckKey, path, element);
        record.prompt = textOf(entry, kPromptKey);
        record.promoteUrl = textOf(entry, kPromoteUrlKey);
        record.tips = textOf(entry, kTipsKey);
        ++count;
    }
    if (leftOut > 0) {
        ke::log("%s: the catalogue holds at most %d entries; the last %d left out", path.c_str(), kMaxEntries,
                leftOut);
    }
    return true;
}

const GameConfig* MiniGameConfig::nextElement() {
    if (!hasMoreElement()) {
        return nullptr;
    }
    return &entries[static_cast<size_t>(cursor++)];
}

const GameConfig* MiniGameConfig::getGameConfig(int index) const {
    if (index < 0 || index >= count) {
        return nullptr;
    }
    return &entries[static_cast<size_t>(index)];
}
