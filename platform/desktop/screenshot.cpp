/*
 * Saves pictures as PNG files from an SDL surface, from what a renderer has drawn, or from a
 * camera's own memory frame. The first two finish before returning and share savePng; the camera
 * draws the scene afresh and hands its surface to its writer.
 */
#include "platform/desktop/screenshot.h"

#include <filesystem>

#include "engine/core/director.h"

namespace desktop {

bool savePng(SDL_Surface* surface, const std::string& path, std::string* fault) {
    return writePng(surface, path, fault);
}

bool saveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string* fault) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        *fault = SDL_GetError();
        return false;
    }
    // This format must match the one SDL_RenderReadPixels is asked for below, since the pixels
    // land in this surface as they come.
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!copy) {
        *fault = SDL_GetError();
        return false;
    }
    bool saved = false;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, copy->pixels, copy->pitch) != 0) {
        *fault = SDL_GetError();
    } else {
        saved = savePng(copy, path, fault);
    }
    SDL_FreeSurface(copy);
    return saved;
}

std::unique_ptr<ScreenCamera> ScreenCamera::create(const ke::Size& size, std::string* fault) {
    auto frame = sdl::MemoryFrame::create(size, fault);
    if (!frame) {
        return nullptr;
    }
    return std::unique_ptr<ScreenCamera>(new ScreenCamera(std::move(frame)));
}

bool ScreenCamera::shoot(const std::string& path, std::string* fault) {
    draw();
    // The sheet's label is the file name without folder or extension: "shots/title.png" gives
    // "title".
    return writer_.write(getSurface(), path, fault, sheet_,
                         sheet_ ? std::filesystem::path(path).stem().string() : std::string());
}

}  // namespace desktop
