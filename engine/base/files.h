#pragma once
// Resource files: one resource root (the shipped res/ pack by default) and an ordered list of
// search paths relative to it. A bare or partial name resolves to the first search path that
// holds it; an absolute path is used as it is.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ke {

class Files {
  public:
    static Files& get();

    // The folder every relative search path is taken from. Default: $KE_RES_ROOT if set, else
    // the checkout that holds the shipped pack ("<repo>" so that "res" finds "<repo>/res").
    void setRoot(const std::string& root);
    const std::string& getRoot() const { return root_; }

    // Search paths relative to the root, tried in order after the root itself.
    void addSearchPath(const std::string& path);
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of the first existing file for name, or an empty string when none exists.
    std::string resolve(const std::string& name) const;
    bool exists(const std::string& name) const { return !resolve(name).empty(); }

    // The whole file; nullopt (and one log line naming the file) when it is missing or unreadable.
    std::optional<std::vector<uint8_t>> readBytes(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

  private:
    std::string root_;
    std::vector<std::string> searchPaths_;
};

// Reads the whole file at path, taken as it is (no root, no search paths), into out; returns 0, or
// the errno that says why it could not. Logs nothing: the caller knows what the file is for.
int readWholeFile(const std::string& path, std::string& out);
int readWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace ke
