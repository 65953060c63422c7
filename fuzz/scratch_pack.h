#pragma once
// A resource pack of one file for the fuzz targets that read their input the way the game does,
// by name through the engine's file reader: each input is written to a scratch folder that stands
// where res/ stands, beside the few files it may name.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/files.h"
#include "quiet_log.h"

namespace fuzzing {

class ScratchPack {
  public:
    // others: file names to lay beside the input, each holding a few bytes.
    explicit ScratchPack(std::initializer_list<const char*> others) {
        quietLog();
        char pattern[] = "/tmp/kestrine-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::abort();  // nowhere to write the inputs: nothing can be fuzzed
        }
        root_ = pattern;
        ke::Files::get().setRoot(root_);
        ke::Files::get().setSearchPaths({});
        for (const char* other : others) {
            std::ofstream(root_ + "/" + other, std::ios::binary) << "stand-in";
        }
    }
    ~ScratchPack() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchPack(const ScratchPack&) = delete;
    ScratchPack& operator=(const ScratchPack&) = delete;
    // Writes bytes as name in the pack; returns name.
    const std::string& put(const std::string& name, const uint8_t* data, size_t size) {
        std::ofstream(root_ + "/" + name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        name_ = name;
        return name_;
    }

  private:
    std::string root_;
    std::string name_;
};

}  // namespace fuzzing
