/*
 * Loads the walk into memory once, then hands its step names out one by one. The factory gives
 * back an object only when loading succeeded, so its callers need no second check. Loading gathers
 * the names in a local list and stores it last; the two stepping methods then share that list and
 * one index that only moves forward.
 */
#include "game/assembly/AssembleConfig.h"

#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/services/plist.h"

namespace {

constexpr const char* kPreviewKey = "preview_layer";
constexpr const char* kStepsKey = "assemble_layer";
constexpr const char* kStepNameKey = "name";

}  // namespace

std::unique_ptr<AssembleConfig> AssembleConfig::initConfig(const char* file) {
    auto config = std::make_unique<AssembleConfig>();
    if (!config->init(file)) {
        return nullptr;
    }
    return config;
}

bool AssembleConfig::init(const char* file) {
    if (!file || !*file) {
        ke::log("assemble file: no name given; the workbench cannot open");
        return false;
    }
    // A missing or malformed file has been logged by the reader and reads as empty.
    const ke::ValueMap walk = ke::readPlistMap(file);
    if (walk.empty()) {
        ke::log("%s: no assembly in it; the workbench cannot open", file);
        return false;
    }
    const auto preview = walk.find(kPreviewKey);
    const auto entries = walk.find(kStepsKey);
    if (preview == walk.end() || entries == walk.end()) {
        ke::log("%s: no \"%s\"; the workbench cannot open", file,
                preview == walk.end() ? kPreviewKey : kStepsKey);
        return false;
    }
    // Set before the steps are checked, so a failed init() can leave a preview behind;
    // initConfig() drops such an object.
    setPreview(preview->second.asString());

    auto names = std::make_unique<std::vector<std::string>>();
    int element = 0;
    for (const ke::Value& entry : entries->second.asValueVector()) {
        const ke::ValueMap& step = entry.asValueMap();
        const auto name = step.find(kStepNameKey);
        if (name == step.end()) {
            ke::log("%s: step %d has no \"%s\"; skipped", file, element, kStepNameKey);
        } else {
            names->push_back(name->second.asString());
        }
        // Skipped entries count too: if the second of three has no name, the log says step 1 and
        // two names remain.
        ++element;
    }
    if (names->empty()) {
        ke::log("%s: \"%s\" lists no step with a \"%s\"; the workbench cannot open", file, kStepsKey,
                kStepNameKey);
        return false;
    }
    setStep(std::move(names));
    return true;
}

bool AssembleConfig::hasMoreStep() const {
    // The null test comes first because the list does not exist before loading.
    return steps && curStepIndex < static_cast<int>(steps->size());
}

const char* AssembleConfig::getNextStep() {
    if (!hasMoreStep()) {
        return nullptr;
    }
    // The pointer reaches into the stored list, so it lasts only until setStep() replaces that
    // list or the configuration is destroyed.
    return (*steps)[curStepIndex++].c_str();
}
