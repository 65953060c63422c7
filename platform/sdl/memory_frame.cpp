/*
 * Stacks an SdlRenderer on a software renderer on a surface, so the director's scene lands in
 * plain memory.
 */
#include "platform/sdl/memory_frame.h"

#include "engine/core/director.h"

namespace sdl {

std::unique_ptr<MemoryFrame> MemoryFrame::create(const ke::Size& size, std::string* fault) {
    std::unique_ptr<MemoryFrame> frame(new MemoryFrame());
    frame->surface_ = SDL_CreateRGBSurfaceWithFormat(
        0, static_cast<int>(size.width), static_cast<int>(size.height), 32, SDL_PIXELFORMAT_RGB888);
    if (frame->surface_) {
        frame->renderer_ = SDL_CreateSoftwareRenderer(frame->surface_);
    }
    // Catches both failures, as renderer_ also stays null without a surface; returning destroys
    // frame, whose destructor frees a surface already made.
    if (!frame->renderer_) {
        *fault = SDL_GetError();
        return nullptr;
    }
    frame->drawing_ = std::make_unique<SdlRenderer>(frame->renderer_);
    frame->drawing_->setTargetSurface(frame->surface_);
    return frame;
}

MemoryFrame::~MemoryFrame() {
    // Torn down in reverse order of creation, since each layer was built on the next.
    drawing_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

void MemoryFrame::draw() {
    ke::Director::get().render(*drawing_);
    flush();
}

}  // namespace sdl
