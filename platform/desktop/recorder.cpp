#include "platform/desktop/recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/value.h"
#include "engine/services/settings_store.h"

namespace desktop {
namespace {

// A stored value as --set and the script's set line read it back.
std::string settingText(const ke::Value& value) {
    switch (value.getType()) {
        case ke::Value::Type::kBool:
            return value.asBool() ? "true" : "false";
        case ke::Value::Type::kInt:
            return std::to_string(value.asInt());
        default:
            return value.asString();
    }
}

}  // namespace

std::unique_ptr<Recorder> Recorder::open(const std::string& path, const std::string& about, double seed,
                                         std::string* fault) {
    std::unique_ptr<Recorder> recorder(new Recorder());
    recorder->file_ = std::fopen(path.c_str(), "w");
    if (!recorder->file_) {
        *fault = std::strerror(errno);
        return nullptr;
    }
    recorder->path_ = path;
    if (!about.empty()) {
        recorder->note(about);
    }
    recorder->write(formatSeed(seed));
    for (const auto& [key, value] : ke::SettingsStore::get().getAll()) {
        const std::string text = settingText(value);
        // A line break cannot be written on one set line; such a setting starts from its default.
        if (text.find('\n') == std::string::npos) {
            recorder->write(formatSet(key, text));
        }
    }
    return recorder;
}

Recorder::~Recorder() {
    if (file_) {
        finish();
        std::fclose(file_);
    }
}

void Recorder::add(const Command& command) {
    flushFrames();
    write(formatCommand(command));
}

void Recorder::note(const std::string& text) {
    flushFrames();
    write("# " + text);
}

void Recorder::finish() {
    flushFrames();
}

void Recorder::flushFrames() {
    // A script line holds at most kMaxScriptFrames; a longer stretch takes several.
    while (pendingFrames_ > 0) {
        Command frames;
        frames.kind = Command::Kind::kFrames;
        frames.count = std::min(pendingFrames_, kMaxScriptFrames);
        pendingFrames_ -= frames.count;
        write(formatCommand(frames));
    }
}

void Recorder::write(const std::string& line) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    ++lines_;
}

}  // namespace desktop
