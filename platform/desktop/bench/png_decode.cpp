// Every PNG of the pack decoded from memory, all of them once an iteration: by the picture library
// (BM_DecodePackPngs/library) and by the pack's own reader as the game reads them
// (BM_DecodePackPngs/ours). A figure, not a budget: the two side by side show what the reader
// saves on the tour's pictures. Run from the source folder (it reads res/).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "platform/sdl/png_decoder.h"

namespace {

const std::vector<std::string>& packPngs() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> read;
        for (const auto& entry : std::filesystem::recursive_directory_iterator("res")) {
            if (entry.path().extension() == ".png") {
                std::string bytes;
                if (ke::readWholeFile(entry.path(), bytes) == 0) {
                    read.push_back(std::move(bytes));
                }
            }
        }
        return read;
    }();
    return files;
}

template <typename Decode>
void decodeAll(benchmark::State& state, Decode decode) {
    const std::vector<std::string>& files = packPngs();
    if (files.empty()) {
        state.SkipWithError("no PNG under res/: run from the source folder");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            SDL_Surface* surface = decode(file);
            if (!surface) {
                state.SkipWithError("a picture of the pack did not decode");
                return;
            }
            bytes += static_cast<int64_t>(surface->pitch) * surface->h;
            SDL_FreeSurface(surface);
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["pictures"] = static_cast<double>(files.size());
}

void BM_DecodePackPngs_library(benchmark::State& state) {
    IMG_Init(IMG_INIT_PNG);
    decodeAll(state, [](const std::string& file) {
        return IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    });
}
BENCHMARK(BM_DecodePackPngs_library)->Name("BM_DecodePackPngs/library")->Unit(benchmark::kMillisecond);

void BM_DecodePackPngs_ours(benchmark::State& state) {
    decodeAll(state, [](const std::string& file) { return sdl::decodePng(file).surface; });
}
BENCHMARK(BM_DecodePackPngs_ours)->Name("BM_DecodePackPngs/ours")->Unit(benchmark::kMillisecond);

}  // namespace
