#pragma once
// The player's stored settings: switches, counters and tutorial flags that survive a restart.
//
// Keys are any text (the chooser uses picture paths such as "minigames/game_logo.png"). Every set
// that changes a value is written to disk at once, atomically: a crash or a kill at any moment
// leaves every key with its old or its new value. Reads never touch the disk. The file format is
// described in docs/settings-store.md.
//
// Until open() names a file the store lives in memory only (tests that do not care about disk).
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/value.h"

namespace ke {

class SettingsStore {
  public:
    static SettingsStore& get();

    // Where the desktop keeps the store: $XDG_DATA_HOME/kestrine-k40/settings.kvs, else
    // ~/.local/share/kestrine-k40/settings.kvs.
    static std::string defaultPath();

    // Loads the store at path (creating its folder when missing). A missing file is a fresh
    // install. A corrupt or unreadable one starts from defaults and is kept beside it as
    // "<path>.corrupt-<n>"; one log line says so (when it cannot even be moved, the store stays
    // in memory only, so that no save overwrites it). A symbolic link is followed, so that saves
    // reach its target. A store marked read-only (no write permission, a read-only disk) is read
    // and never written: one log line says so and changes stay in memory. Returns false when the
    // file could not be used.
    bool open(const std::string& path);
    // Forgets every value and the file (nothing is deleted on disk): back to a memory-only store.
    void close();
    const std::string& getPath() const { return path_; }

    bool getBool(std::string_view key, bool defaultValue = false) const;
    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, const std::string& defaultValue = {}) const;
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    // A stored value asked for as another type is converted as Value converts it.
    const ValueMap& getAll() const { return values_; }

    // Each set keeps the value in memory and writes the whole store through. When the disk
    // refuses (a read-only folder, a full disk) the value stays in memory and one line is logged.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void remove(std::string_view key);

    // Whether every value held is also on disk (false after a refused write, until one succeeds).
    bool isSaved() const { return !dirty_; }

    // The store file's bytes for values, and back; parse gives nullopt and names the fault when
    // the bytes are not a whole, intact store.
    static std::string serialise(const ValueMap& values);
    static std::optional<ValueMap> parse(std::string_view bytes, std::string* fault = nullptr);

  private:
    void set(std::string_view key, Value value);
    void setAside(const std::string& fault);
    void save();

    std::string path_;  // the file itself, its links followed
    ValueMap values_;
    bool dirty_ = false;
    bool readOnly_ = false;  // the file may not be written: changes stay in memory
};

}  // namespace ke
