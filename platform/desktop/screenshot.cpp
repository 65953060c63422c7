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
    std::unique_ptr<ScreenCamera> camera(new ScreenCamera());
    // No alpha channel: a screenshot is what a player would see, never see-through.
    camera->surface_ = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.width), static_cast<int>(size.height), 32, SDL_PIXELFORMAT_RGB888);
    if (camera->surface_) {
        camera->renderer_ = SDL_CreateSoftwareRenderer(camera->surface_);
    }
    if (!camera->renderer_) {
        *fault = SDL_GetError();
        return nullptr;
    }
    camera->drawing_ = std::make_unique<sdl::SdlRenderer>(camera->renderer_);
    camera->drawing_->setTargetSurface(camera->surface_);
    return camera;
}

ScreenCamera::~ScreenCamera() {
    drawing_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void ScreenCamera::draw() {
    ke::Director::get().render(*drawing_);
    flush();
}

bool ScreenCamera::shoot(const std::string& path, std::string* fault) {
    draw();
    return writer_.write(surface_, path, fault, sheet_,
                         sheet_ ? std::filesystem::path(path).stem().string() : std::string());
}

}  // namespace desktop
